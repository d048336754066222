// TolvoVPN itself starts, shows its main window offscreen and quits cleanly; under the
// sanitizers a leak or an error at exit makes the exit status non-zero.
#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

TEST(TolvoVPN, StartsOffscreenAndQuitsCleanly) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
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

}  // namespace
