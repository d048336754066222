// The baseline for the application's start: a bare Qt Quick window of the main window's size,
// started as the application starts and, with TOLVO_QUIT_AFTER_FIRST_FRAME set, ended as it
// ends once its first frame is drawn.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "mac/first_frame.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(
      QByteArrayLiteral("import QtQuick\n"
                        "Window { width: 880; height: 600; visible: true }\n"));
  if (engine.rootObjects().isEmpty()) return 1;
  if (!mac::quitAfterFirstFrameIfAsked(engine)) return 1;
  return QGuiApplication::exec();
}
