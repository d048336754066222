// The settings window's general pane: the language choice and what follows it, the look's
// note and the theme row, which start-up rows show, and the launch-at-login switch.
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "core/login_item.h"
#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

// What the pane needs of the platform, installed once by the application's composition.
// Until then there is no login item (the switch stays off and a change fails) and a
// language change updates nothing beyond the interface.
struct GeneralPaneServices {
  // The login-item facility each new pane's switch drives.
  std::shared_ptr<core::LoginService> login;
  // After every language choice: the menus' language and the notification actions.
  std::function<void()> languageApplied;

  static void install(GeneralPaneServices services);
  [[nodiscard]] static const GeneralPaneServices& installed();
};

// The pane over the model ("GeneralPaneState" in QML). It owns the launch-at-login object,
// made when the pane is and kept for its life. UI thread.
class GeneralPane : public ViewModel {
  Q_OBJECT
  // [{code, name}]: every language in its own name, in the fixed order.
  Q_PROPERTY(QVariantList languages READ languages CONSTANT)
  Q_PROPERTY(QString styleNote READ styleNote NOTIFY changed)
  // The signal look keeps the dark scheme: the theme row only says so.
  Q_PROPERTY(bool themeLocked READ themeLocked NOTIFY changed)
  Q_PROPERTY(bool showsRecents READ showsRecents NOTIFY changed)
  Q_PROPERTY(core::LoginItem* login READ login CONSTANT)

 public:
  // Without a service, the installed one.
  explicit GeneralPane(QObject* parent = nullptr);
  GeneralPane(GeneralPaneServices services, QObject* parent = nullptr);

  [[nodiscard]] static QVariantList languages();
  [[nodiscard]] static QString styleNote();
  [[nodiscard]] static bool themeLocked();
  [[nodiscard]] bool atHome() const;
  // Recents, and so a divider under the launch-at-login row, only for a signed-in user.
  [[nodiscard]] bool showsRecents() const { return atHome(); }
  [[nodiscard]] core::LoginItem* login() { return &login_; }

  // The language picker's choice, the current language too. At home the model switches
  // and tells the notices and the service; before home only the interface switches. Both
  // then bring the menus and the notification actions along.
  Q_INVOKABLE void setLanguage(const QString& code);
  // On first showing and whenever the window's active state changes: the switch shows
  // the system's state, which the user may have changed elsewhere.
  Q_INVOKABLE void refreshLogin() { login_.refresh(); }

 Q_SIGNALS:
  void changed();

 private:
  GeneralPaneServices services_;
  core::LoginItem login_;
};

}  // namespace ui
