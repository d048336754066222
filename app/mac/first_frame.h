// For start-up measures: the application ends once its window has drawn its first frame.
#pragma once

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace mac {

// With TOLVO_QUIT_AFTER_FIRST_FRAME set, quits the application once the window (or the
// engine's first root window) has drawn its first frame; false when there is no window.
// Header-only, so that the benchmark's bare window behaves the same without the
// application's libraries.
inline bool quitAfterFirstFrameIfAsked(QQuickWindow* window) {
  if (!qEnvironmentVariableIsSet("TOLVO_QUIT_AFTER_FIRST_FRAME")) return true;
  if (window == nullptr) return false;
  QObject::connect(window, &QQuickWindow::frameSwapped, QCoreApplication::instance(),
                   &QCoreApplication::quit, Qt::QueuedConnection);
  return true;
}

inline bool quitAfterFirstFrameIfAsked(const QQmlApplicationEngine& engine) {
  return quitAfterFirstFrameIfAsked(qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst()));
}

}  // namespace mac
