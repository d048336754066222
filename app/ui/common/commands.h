// The actions that leave a view: open the main, settings or About window, close the panel,
// quit. Views call the one `Commands` object; the application's windows answer as its host.
#pragma once

#include <QObject>

namespace ui {

// What the application around the views does for them: its windows and its end.
class Host {
 public:
  virtual ~Host() = default;
  // The reveal of the main window.
  virtual void reveal() = 0;
  // The main window exists and is in view.
  [[nodiscard]] virtual bool mainVisible() const = 0;
  // Opens the main window, or brings it forward.
  virtual void openMain() = 0;
  // Opens the settings window, or brings it forward.
  virtual void openSettings() = 0;
  // The first steps of the reveal, then the settings window.
  virtual void showSettings() = 0;
  // The About dialog.
  virtual void showAbout() = 0;
  // Closes the menu-bar panel's window; nothing while there is none.
  virtual void closePanel() = 0;
  virtual void quit() = 0;

 protected:
  Host() = default;
  Host(const Host&) = default;
  Host& operator=(const Host&) = default;
};

// Passes each action to the host; without one, an action does nothing and the main window
// counts as out of view. The QML singleton `Commands` is the process's shared object.
class Commands : public QObject {
  Q_OBJECT

 public:
  explicit Commands(QObject* parent = nullptr) : QObject(parent) {}

  // The object every view reaches.
  static Commands& shared();

  // The host must outlive the commands or be replaced before it goes.
  void setHost(Host* host) { host_ = host; }
  [[nodiscard]] Host* host() const { return host_; }

  Q_INVOKABLE void reveal();
  Q_INVOKABLE [[nodiscard]] bool mainVisible() const;
  Q_INVOKABLE void openMain();
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void showSettings();
  Q_INVOKABLE void showAbout();
  Q_INVOKABLE void closePanel();
  Q_INVOKABLE void quit();

 private:
  Host* host_ = nullptr;
};

}  // namespace ui
