// For start-up measures: the application ends once its window has drawn its first frame.
#pragma once

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace mac {

// With TOLVO_QUIT_AFTER_FIRST_FRAME set, quits the application once the engine's first root
// window has drawn its first frame; false when that root is no window. Header-only, so that
// the benchmark's bare window behaves the same without the application's libraries.
inline bool quitAfterFirstFrameIfAsked(const QQmlApplicationEngine& engine) {
  if (!qEnvironmentVariableIsSet("TOLVO_QUIT_AFTER_FIRST_FRAME")) return true;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (window == nullptr) return false;
  QObject::connect(window, &QQuickWindow::frameSwapped, QCoreApplication::instance(),
                   &QCoreApplication::quit, Qt::QueuedConnection);
  return true;
}

}  // namespace mac
