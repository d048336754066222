// The five single-choice screens of the settings (protocol, server type, language, theme and
// look): each one's title, options, current choice and footer, and what a pick does.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "design/settings_controls.h"
#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

enum class ChoiceScreenKind { protocol, serverType, language, theme, style };

// The screen named by `raw` ("protocol", "serverType", "language", "theme", "style").
[[nodiscard]] std::optional<ChoiceScreenKind> choiceScreenFrom(QStringView raw);

// What one screen shows, its texts in the current language.
struct ChoiceContent {
  QString title;
  QList<design::ChoiceOption> options;  // in display order
  QString selected;
  std::optional<QString> footer;
  // The server-type rules block shows under the options.
  bool rules = false;

  bool operator==(const ChoiceContent&) const = default;
};

// The screen's content from the model and the current look.
[[nodiscard]] ChoiceContent choiceContent(ChoiceScreenKind kind, const model::AppModel& model,
                                          design::AppStyle look);

// One choice screen over the model ("ChoiceScreen" in QML). It follows the model, the
// language and the look; a pick takes effect at once and the screen stays. UI thread.
class ChoiceScreen : public ViewModel {
  Q_OBJECT
  // The screen's raw name; see choiceScreenFrom().
  Q_PROPERTY(QString screen READ screenName WRITE setScreenName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // [{id, title, body}] with body left out for none, as ChoiceList takes them.
  Q_PROPERTY(QVariantList options READ options NOTIFY changed)
  Q_PROPERTY(QString selected READ selected NOTIFY changed)
  // The footer text, or undefined for none.
  Q_PROPERTY(QVariant footer READ footer NOTIFY changed)
  Q_PROPERTY(bool rules READ rules NOTIFY changed)

 public:
  explicit ChoiceScreen(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] ChoiceScreenKind kind() const { return kind_; }
  void setKind(ChoiceScreenKind kind);
  [[nodiscard]] QString screenName() const;
  void setScreenName(const QString& name);

  [[nodiscard]] ChoiceContent content() const;
  [[nodiscard]] QString title() const { return content().title; }
  [[nodiscard]] QVariantList options() const;
  [[nodiscard]] QString selected() const { return content().selected; }
  [[nodiscard]] QVariant footer() const;
  [[nodiscard]] bool rules() const { return content().rules; }

  // The user picked `id` (the current one too): protocol and theme are stored again,
  // the server type goes through the model (the current one changes nothing), the
  // language switches at once, and the look is "signal" for that id and pulse for any
  // other.
  Q_INVOKABLE void pick(const QString& id);
  // The screen came on screen: the server-type screen reads the per-network memory anew.
  Q_INVOKABLE void appear();

 Q_SIGNALS:
  void changed();

 private:
  ChoiceScreenKind kind_ = ChoiceScreenKind::protocol;
};

}  // namespace ui
