// TolvoVPN itself starts, shows its main window offscreen and quits cleanly; under the
// sanitizers a leak or an error at exit makes the exit status non-zero. A second launch
// hands over to the running one and ends, also after a run that was killed. What a run
// needs only now and then (the HTTP client) is not loaded at the start.
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The application's environment, everything in the test's own folders.
QProcessEnvironment appEnvironment(const QTemporaryDir& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TOLVO_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
  // Whatever the application writes stays in the test's own folders.
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
  // No daemon runs here: what waits for it at quit is no leak.
  env.insert(QStringLiteral("LSAN_OPTIONS"),
             QStringLiteral("suppressions=" TOLVO_LSAN_SUPPRESSIONS ":print_suppressions=0"));
  return env;
}

TEST(TolvoVPN, StartsOffscreenAndQuitsCleanly) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QProcessEnvironment env = appEnvironment(home);

  QProcess app;
  app.setProcessEnvironment(env);
  app.start(QStringLiteral(TOLVO_APP_BIN), {});
  ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();
  const bool finished = app.waitForFinished(60000);
  if (!finished) app.kill();
  const std::string output = app.readAllStandardError().toStdString();
  ASSERT_TRUE(finished) << "still running after 60 s\n" << output;
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(app.exitCode(), 0) << output;
  // No QML or Qt warning on the way.
  EXPECT_EQ(output, "");
}

// Asked for a stamp, the run writes the wall-clock moment of its first frame, which lies
// between its spawn and its end: the benchmark's start measure reads it.
TEST(TolvoVPN, StampsItsFirstFrameWhenAsked) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcessEnvironment env = appEnvironment(home);
  const QString stamp = QDir(home.path()).filePath(QStringLiteral("first-frame"));
  env.insert(QStringLiteral("TOLVO_FIRST_FRAME_STAMP"), stamp);

  QProcess app;
  app.setProcessEnvironment(env);
  const qint64 spawned = QDateTime::currentMSecsSinceEpoch();
  app.start(QStringLiteral(TOLVO_APP_BIN), {});
  ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();
  const bool finished = app.waitForFinished(60000);
  if (!finished) app.kill();
  const qint64 ended = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(finished) << app.readAllStandardError().toStdString();
  EXPECT_EQ(app.exitCode(), 0);

  QFile file(stamp);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no stamp written";
  bool number = false;
  const qint64 at = file.readAll().toLongLong(&number) / 1000000;
  ASSERT_TRUE(number);
  EXPECT_GE(at, spawned);
  EXPECT_LE(at, ended);
}

// Offscreen there is no status area: a login-item launch, which would otherwise show only
// the status item, shows its main window instead (and so draws a frame and quits).
TEST(TolvoVPN, ALoginItemLaunchWithoutATrayShowsItsWindow) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess app;
  app.setProcessEnvironment(appEnvironment(home));
  app.start(QStringLiteral(TOLVO_APP_BIN), {QStringLiteral("--autostart")});
  ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();
  const bool finished = app.waitForFinished(60000);
  if (!finished) app.kill();
  const std::string output = app.readAllStandardError().toStdString();
  ASSERT_TRUE(finished) << "no window drawn after 60 s\n" << output;
  EXPECT_EQ(app.exitCode(), 0) << output;
  EXPECT_EQ(output, "");
}

TEST(TolvoVPN, StartsWithoutTheHttpClient) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcessEnvironment env = appEnvironment(home);
  env.remove(QStringLiteral("TOLVO_QUIT_AFTER_FIRST_FRAME"));
  const QString socket = QDir(home.path()).filePath(QStringLiteral("tolvovpn-%1").arg(::getuid()));

  QProcess app;
  app.setProcessEnvironment(env);
  app.start(QStringLiteral(TOLVO_APP_BIN), {});
  ASSERT_TRUE(app.waitForStarted(10000));
  QElapsedTimer clock;
  clock.start();
  while (!QFileInfo::exists(socket) && clock.elapsed() < 30000) QThread::msleep(20);
  ASSERT_TRUE(QFileInfo::exists(socket));
  QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  EXPECT_TRUE(mapped.contains("libQt6Core")) << "the maps of the running application";
  EXPECT_FALSE(mapped.contains("libcurl")) << "libcurl is loaded at the first exchange";
  app.kill();
  ASSERT_TRUE(app.waitForFinished(10000));
}

TEST(TolvoVPN, ASecondLaunchHandsOverAlsoAfterAKilledRun) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcessEnvironment running = appEnvironment(home);
  running.remove(QStringLiteral("TOLVO_QUIT_AFTER_FIRST_FRAME"));
  const QString socket = QDir(home.path()).filePath(QStringLiteral("tolvovpn-%1").arg(::getuid()));

  QProcess first;
  first.setProcessEnvironment(running);
  first.start(QStringLiteral(TOLVO_APP_BIN), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  QElapsedTimer clock;
  clock.start();
  while (!QFileInfo::exists(socket) && clock.elapsed() < 30000) QThread::msleep(20);
  ASSERT_TRUE(QFileInfo::exists(socket));

  // A second launch ends at once, without a window of its own.
  QProcess second;
  second.setProcessEnvironment(running);
  second.start(QStringLiteral(TOLVO_APP_BIN), {});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);

  // Killed, the first leaves its socket behind; the next launch takes it over and runs.
  first.kill();
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_TRUE(QFileInfo::exists(socket));
  QProcess third;
  third.setProcessEnvironment(appEnvironment(home));
  third.start(QStringLiteral(TOLVO_APP_BIN), {});
  ASSERT_TRUE(third.waitForFinished(60000));
  const std::string output = third.readAllStandardError().toStdString();
  EXPECT_EQ(third.exitCode(), 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace
