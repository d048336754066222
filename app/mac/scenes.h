// The application's windows: the main window and the settings window, each one QML
// window made once and then shown or brought forward, around the delegate's one model.
#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include "mac/app_delegate.h"
#include "ui/common/commands.h"

namespace mac {

// Made by the entry right after the delegate, before the first reveal can run: it
// installs the delegate's openers of the main and settings windows, so that a reopen or a
// notification answered at launch still finds a window. Each window's content loads while
// the window is open and goes when it closes. The menu-bar item stays when both are
// closed. While it lives it is the host of the shared commands, through which the views
// reach the windows. UI thread.
class Scenes final : public QObject, public ui::Host {
  Q_OBJECT

 public:
  // The scenes' QML files; tests give their own.
  struct Sources {
    QUrl main = QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/MainScene.qml"));
    QUrl settings = QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/SettingsScene.qml"));
    QUrl about = QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/AboutScene.qml"));
    QUrl panel = QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/PanelScene.qml"));
  };

  Scenes(QQmlEngine& engine, AppDelegate& delegate, Sources sources, QObject* parent = nullptr);
  Scenes(QQmlEngine& engine, AppDelegate& delegate, QObject* parent = nullptr)
      : Scenes(engine, delegate, Sources(), parent) {}
  ~Scenes() override;

  // Opens the main window, or brings it forward when it is open.
  void openMain() override;
  // The same for the settings window.
  void openSettings() override;
  // The same for the About dialog.
  void showAbout() override;

  void reveal() override { delegate_.showMain(); }
  [[nodiscard]] bool mainVisible() const override { return delegate_.mainVisible(); }
  void quit() override { delegate_.quit(); }

  // The menu-bar panel: opened by the tray icon at `icon` (by the pointer at `cursor` when
  // the host gives no geometry), or closed when it is open.
  void togglePanel(const QRect& icon, const QPoint& cursor);
  void closePanel() override;
  void showSettings() override { delegate_.showSettings(); }
  [[nodiscard]] QQuickWindow* panelWindow() const { return panel_; }

  // The windows once made; null before, and when a file did not load.
  [[nodiscard]] QQuickWindow* mainWindow() const { return main_; }
  [[nodiscard]] QQuickWindow* settingsWindow() const { return settings_; }
  [[nodiscard]] QQuickWindow* aboutWindow() const { return about_; }

 Q_SIGNALS:
  // A scene's file did not load; the text names it and its errors.
  void failed(const QString& error);

 private:
  // The window of `source`.
  QQuickWindow* make(const QUrl& source);
  void bringForward(QQuickWindow* window);

  QQmlEngine& engine_;
  AppDelegate& delegate_;
  Sources sources_;
  QPointer<QQuickWindow> main_;
  QPointer<QQuickWindow> settings_;
  QPointer<QQuickWindow> about_;
  QPointer<QQuickWindow> panel_;
  // When the panel last went out of view: a click on the tray icon takes the focus from the
  // panel, which closes, before the click itself arrives.
  QElapsedTimer panelHidden_;
  // Where the panel was last asked to open.
  QRect panelIcon_;
  QPoint panelCursor_;
  void placePanel();
};

}  // namespace mac
