// The application's item in the desktop's status area: the connection's icon and name, the
// way to the windows, and the duties that run for the whole process: revealing the main
// window for a sheet or an alert, and following a change of language.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QObject>
#include <QString>

#include "mac/app_delegate.h"
#include "mac/menu_bar_icon.h"
#include "mac/status_tray.h"
#include "ui/status/home_status_view.h"

namespace mac {

// Made by the entry with the delegate and kept for the whole run. It never installs the
// main window's opener: the scenes do, before any tray exists. UI thread.
class StatusItem final : public QObject {
  Q_OBJECT

 public:
  struct Environment {
    // The colour the template is drawn in; asked again at every refresh.
    std::function<QColor()> tint = [] { return QColor(Qt::black); };
    // Brings the application's own menu and dialog language in line with its language.
    std::function<void()> syncMenuLanguage;
    // Opens or closes the panel; without it the click reveals the main window.
    std::function<void()> togglePanel;
  };

  StatusItem(AppDelegate& delegate, StatusTray& tray, Environment environment,
             QObject* parent = nullptr);

  // Launching has ended. Without a status area nothing could reach a hidden launch: the
  // main window is revealed.
  void launched();

  [[nodiscard]] MenuBarState state() const { return state_; }
  // The application's name and the home headline.
  [[nodiscard]] const QString& name() const { return name_; }

  // The icon or its colour may have changed: draws again.
  void refresh();

 private:
  void setEntries();
  void raisedChanged();
  void languageChanged();

  AppDelegate& delegate_;
  StatusTray& tray_;
  Environment env_;
  ui::HomeStatusView status_;
  MenuBarState state_ = MenuBarState::off;
  std::optional<QColor> drawnTint_;
  std::optional<MenuBarState> drawnState_;
  QString name_;
  // A sheet or an alert is up.
  bool raised_ = false;
};

}  // namespace mac
