// The application's windows: the main window and the settings window, each one QML
// window made once and then shown or brought forward, around the delegate's one model.
#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include "mac/app_delegate.h"

namespace mac {

// Made by the entry right after the delegate, before the first reveal can run: it
// installs the delegate's opener of the main window, so that a reopen or a notification
// answered at launch still finds a window. Each window's content loads while the window
// is open and goes when it closes. The menu-bar item stays when both are closed. UI
// thread.
class Scenes final : public QObject {
  Q_OBJECT

 public:
  // The scenes' QML files; tests give their own.
  struct Sources {
    QUrl main = QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/MainScene.qml"));
    QUrl settings = QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/SettingsScene.qml"));
  };

  Scenes(QQmlEngine& engine, AppDelegate& delegate, Sources sources, QObject* parent = nullptr);
  Scenes(QQmlEngine& engine, AppDelegate& delegate, QObject* parent = nullptr)
      : Scenes(engine, delegate, Sources(), parent) {}
  ~Scenes() override;

  // Opens the main window, or brings it forward when it is open.
  Q_INVOKABLE void openMain();
  // The same for the settings window.
  Q_INVOKABLE void openSettings();

  // The windows once made; null before, and when a file did not load.
  [[nodiscard]] QQuickWindow* mainWindow() const { return main_; }
  [[nodiscard]] QQuickWindow* settingsWindow() const { return settings_; }

 Q_SIGNALS:
  // A scene's file did not load; the text names it and its errors.
  void failed(const QString& error);

 private:
  QQuickWindow* make(const QUrl& source);
  void bringForward(QQuickWindow* window);

  QQmlEngine& engine_;
  AppDelegate& delegate_;
  Sources sources_;
  QPointer<QQuickWindow> main_;
  QPointer<QQuickWindow> settings_;
};

}  // namespace mac
