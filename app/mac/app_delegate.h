// The application's delegate towards the desktop: launch, the visibility of its windows, the
// reveal of the main window and quitting, around the one model.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWindow>

#include "mac/notifier.h"
#include "model/app_model.h"
#include "model/stop_notices.h"
#include "shared/auto_mode.h"

namespace mac {

// What the delegate asks of the desktop session.
class Shell {
 public:
  // Regular: a Dock icon and menus; accessory: the menu-bar item alone.
  enum class Policy { regular, accessory };

  virtual ~Shell() = default;
  virtual void setPolicy(Policy policy) = 0;
  // Brings the application forward, ahead of other applications.
  virtual void activate() = 0;
  // The application is the active one.
  [[nodiscard]] virtual bool isActive() const = 0;

 protected:
  Shell() = default;
  Shell(const Shell&) = default;
  Shell& operator=(const Shell&) = default;
};

// The desktop has no Dock: the policy is only recorded. Activation raises the window
// `front` gives (the main window) and asks the window manager to make it active.
class DesktopShell final : public Shell {
 public:
  explicit DesktopShell(std::function<QWindow*()> front) : front_(std::move(front)) {}
  void setPolicy(Policy policy) override { policy_ = policy; }
  void activate() override;
  // The application state is active.
  [[nodiscard]] bool isActive() const override;
  [[nodiscard]] Policy policy() const { return policy_; }

 private:
  std::function<QWindow*()> front_;
  Policy policy_ = Policy::regular;
};

// When the connection last began to connect, for the main window's stages; process-wide.
struct ConnectTap {
  static std::optional<QDateTime> at;
};

// Made once by the entry, with the one model, and kept for the whole run. It also tells
// the user of stops and moves through local notifications, and takes their answers.
// Everything happens on the UI thread.
class AppDelegate final : public QObject {
  Q_OBJECT

 public:
  // Without a notifier nothing is posted.
  AppDelegate(std::unique_ptr<model::AppModel> model, Shell& shell, Notifier* notifier = nullptr,
              QObject* parent = nullptr);
  ~AppDelegate() override;

  [[nodiscard]] model::AppModel& model() const { return *model_; }
  // Opens (or brings forward) the main window; does nothing until the windows install
  // theirs.
  std::function<void()> openMainWindow = [] {};
  // The same for the settings window.
  std::function<void()> openSettingsWindow = [] {};

  // Launching has finished, with the process's arguments: decides whether the launch
  // stays hidden, watches the windows and starts the model.
  void launch(const QStringList& arguments);
  // The application became active.
  void becameActive();
  // The user opened the application again while it runs.
  void reopen() { showMain(); }
  // Reveals the main window: no longer hidden, a regular application, brought forward,
  // the window opened.
  void showMain();
  // The same steps, with the settings window in place of the main window.
  void showSettings();
  // Ends the application.
  void quit();
  // The main window found its platform window; each time it does.
  void mainWindowAppeared(QWindow* window);
  // The main window once it appeared; null before and once it is gone.
  [[nodiscard]] QWindow* mainWindow() const { return mainWindow_; }
  // The main window is in view.
  [[nodiscard]] bool mainVisible() const { return countsVisible(mainWindow_); }
  // The application is the active one.
  [[nodiscard]] bool appActive() const { return shell_.isActive(); }
  // The menu-bar panel's window.
  void setPanel(QWindow* panel) { panel_ = panel; }
  // The application is about to quit.
  void willTerminate();

  // Sets the notification categories, titled in the current language; again after every
  // change of language.
  void registerActions();
  // The tunnel side's own stop notice, with this text.
  void postStopped(const QString& text);
  // An automatic move between kinds; only a move back to a normal server is told.
  void postMove(const shared::AutoNotice& notice);

  // Launched as login item and not revealed since.
  [[nodiscard]] bool hidden() const { return hidden_; }
  // The model's start() has returned.
  [[nodiscard]] bool started() const { return started_; }

  // Shown, exposed and not minimised. A window that is gone is not visible.
  [[nodiscard]] static bool countsVisible(const QWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // After the event at hand, once the window's new state is in place.
  void windowsChanged();
  void updateActive();
  void refresh();
  QCoro::Task<> startModel();
  void watchConnection();
  // Before `conn` changes, while it holds `old`.
  void connectionWillChange(const model::Conn& old);
  // After the change, with the new state in place.
  void connectionChanged();
  // Tells the user, unless a window of the application is in view: it shows the news.
  void deliver(const NotificationRequest& request);
  // The user answered a notification.
  void respond(const QString& action);

  std::unique_ptr<model::AppModel> model_;
  Shell& shell_;
  QPointer<Notifier> notifier_;
  QPointer<QWindow> mainWindow_;
  QPointer<QWindow> panel_;
  bool hidden_ = false;
  bool started_ = false;
  // A stop for an invalid token is retried before the user hears of it.
  bool retrying_ = false;
  model::StopNotices notices_;
};

}  // namespace mac
