// The About page's decisions: its version line, its five rows with the disclosure row's
// subtitle, and where each row leads (an address for the desktop, or a settings page).
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "core/compat.h"
#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

// What a row does when activated.
enum class AboutAction { support, privacy, terms, disclosure, licences };

// One row of the page's card. `leaves` marks a row that hands an address to the desktop
// (the external mark), the others open a page of the settings window (the chevron).
struct AboutRow {
  AboutAction action;
  QString name;  // the action's name, as QML hands it back
  QString icon;
  QString titleKey;
  bool leaves = false;
};

// The five rows in page order.
[[nodiscard]] const QList<AboutRow>& aboutRows();

// "about.version" with the version kept left to right inside any language.
[[nodiscard]] QString aboutVersionLine(const QString& version);

// The disclosure row's subtitle: none until a privacy version was accepted.
[[nodiscard]] std::optional<QString> acceptedOnText(const std::optional<QString>& accepted);

// The service's web address followed directly by `path`, nothing added or removed between
// them; none when that text does not parse. Whether it may be opened is the opener's call.
[[nodiscard]] std::optional<QUrl> webPage(const QString& webURL, QStringView path);

// `AboutView`'s state over the model. It keeps nothing of its own: every text is read
// from the model when asked. UI thread.
class AboutScreen : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
  // [{action, icon, title, subtitle (text or null), leaves, last}]
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit AboutScreen(QObject* parent = nullptr) : ViewModel(parent) {}

  // Where addresses go; the process's shared opener unless a test gives its own.
  void setApplication(const core::UIApplication* application) { application_ = application; }

  [[nodiscard]] static QString versionLine();
  [[nodiscard]] QVariantList rows() const;
  [[nodiscard]] std::optional<QString> acceptedOn() const;

  // The address a leaving row hands to the desktop; none for the two page rows, for a web
  // page whose address does not parse, and without a model.
  [[nodiscard]] std::optional<QUrl> address(AboutAction action) const;

  // A row activated, by its action's name: hands its address to the opener, or pushes
  // its page onto the settings window's route stack. Unknown names do nothing.
  Q_INVOKABLE void activate(const QString& action);
  void activate(AboutAction action);

 Q_SIGNALS:
  void changed();

 private:
  const core::UIApplication* application_ = &core::UIApplication::shared();
};

}  // namespace ui
