// Entry point of every application test: one application object for the whole run,
// offscreen and with software rendering, so that no test opens a real window or
// needs a GPU.
#include <gtest/gtest.h>
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  // Standard folders point into a test area, away from the user's own settings, under a
  // home of this process's own: tests run in parallel, and one process's stored language
  // or look must not reach another through the shared defaults.
  const QTemporaryDir home;
  if (home.isValid()) qputenv("HOME", home.path().toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Tolvo"));
  QApplication::setApplicationName(QStringLiteral("TolvoVPN-tests"));
  return RUN_ALL_TESTS();
}
