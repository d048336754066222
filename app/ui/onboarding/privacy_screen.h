// The privacy screen's decisions: its titles, the postponement, acceptance and the policy
// page's address.
#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

// The policy page: the service's web address followed by "/privacy"; none when that text
// does not parse as an address. Whether it may be opened is the URL opener's call.
[[nodiscard]] std::optional<QUrl> privacyPolicyURL(const QString& webURL);

// One row of a section: a symbol name and the localisation key of its text.
struct PrivacyRow {
  QString icon;
  QString key;
};

struct PrivacySection {
  QString titleKey;
  QList<PrivacyRow> rows;
};

// The three fixed sections, in order: what is collected, what is not, the shield.
[[nodiscard]] const QList<PrivacySection>& privacySections();

// The consent form (`readOnly` false) or the settings' disclosure (`readOnly` true) over
// the application model. "Not now" is remembered only as long as this object lives.
class PrivacyScreen : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY changed)
  Q_PROPERTY(bool declined READ declined NOTIFY changed)
  Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
  Q_PROPERTY(QString windowTitleKey READ windowTitleKey NOTIFY changed)
  Q_PROPERTY(bool showsActions READ showsActions NOTIFY changed)
  Q_PROPERTY(bool showsHint READ showsHint NOTIFY changed)
  // [{titleKey, rows: [{icon, key}]}], as privacySections().
  Q_PROPERTY(QVariantList sections READ sections CONSTANT)

 public:
  explicit PrivacyScreen(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  [[nodiscard]] bool declined() const { return declined_; }

  // The page's title: an updated policy for a signed-in account meeting the consent form.
  [[nodiscard]] QString titleKey() const;
  [[nodiscard]] QString windowTitleKey() const;
  [[nodiscard]] bool showsActions() const { return !readOnly_; }
  [[nodiscard]] bool showsHint() const { return declined_ && !readOnly_; }
  [[nodiscard]] static QVariantList sections();

  // Postpones the decision: the hint shows; the model hears nothing.
  Q_INVOKABLE void notNow();
  // Accepts the current terms through the model; nothing in the disclosure form.
  Q_INVOKABLE void accept();
  // Opens the policy page when its address parses; true when it was handed to the opener
  // and the opener took it.
  Q_INVOKABLE bool openPolicy() const;

 Q_SIGNALS:
  void changed();

 private:
  bool readOnly_ = false;
  bool declined_ = false;
};

}  // namespace ui
