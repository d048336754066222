// For start-up measures: the application ends once its window has drawn its first frame.
#pragma once

#include <chrono>

#include <QCoreApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace mac {

// With TOLVO_QUIT_AFTER_FIRST_FRAME set, quits the application once the window (or the
// engine's first root window) has drawn its first frame; false when there is no window.
// With TOLVO_FIRST_FRAME_STAMP naming a file too, writes there the wall-clock time of that
// frame in nanoseconds since the epoch, so that a measure can leave out the way down.
// Header-only, so that the benchmark's baselines behave the same without the application's
// libraries.
inline bool quitAfterFirstFrameIfAsked(QQuickWindow* window) {
  if (!qEnvironmentVariableIsSet("TOLVO_QUIT_AFTER_FIRST_FRAME")) return true;
  if (window == nullptr) return false;
  if (QString stamp = qEnvironmentVariable("TOLVO_FIRST_FRAME_STAMP"); !stamp.isEmpty()) {
    // Direct: the moment is taken where the frame is swapped, whichever thread that is.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [stamp = std::move(stamp)] {
          const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
              std::chrono::system_clock::now().time_since_epoch());
          QFile file(stamp);
          if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(static_cast<qint64>(now.count())));
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  }
  QObject::connect(window, &QQuickWindow::frameSwapped, QCoreApplication::instance(),
                   &QCoreApplication::quit, Qt::QueuedConnection);
  return true;
}

inline bool quitAfterFirstFrameIfAsked(const QQmlApplicationEngine& engine) {
  return quitAfterFirstFrameIfAsked(qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst()));
}

}  // namespace mac
