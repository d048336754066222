// Real child processes: the argument vector arrives unchanged, both streams and the end are
// reported, a missing program is told apart from one that failed.
#include "daemonclient/process.h"

#include <gtest/gtest.h>
#include <QCoroTask>

#include "app/harness/qt_printers.h"

namespace daemonclient {
namespace {

std::optional<ProcessOutput> run(ProcessCommand command) {
  SystemProcessRunner runner;
  return QCoro::waitFor(runner.run(std::move(command)));
}

TEST(SystemProcessRunner, ArgumentsArriveAsTheyStand) {
  // What a shell would split, unquote, expand or redirect.
  const QStringList awkward{
      QStringLiteral("/Applications/My \"VPN\" \\ apps/TolvoVPN.app"),
      QStringLiteral("it's $HOME `id` *; exit 7 > /dev/null"),
      QStringLiteral(""),
      QStringLiteral("Ünïcødé"),
  };
  const auto output =
      run({QStringLiteral("/usr/bin/printf"), QStringList{QStringLiteral("[%s]\\n")} + awkward});
  ASSERT_TRUE(output.has_value());
  EXPECT_TRUE(output->succeeded());
  QByteArray expected;
  for (const QString& item : awkward) expected += '[' + item.toUtf8() + "]\n";
  EXPECT_EQ(output->out, expected);
  EXPECT_EQ(output->err, QByteArray());
}

TEST(SystemProcessRunner, ReportsStreamsAndEnd) {
  const QString sh = QStringLiteral("/bin/sh");
  const QString c = QStringLiteral("-c");
  {
    const auto output = run({sh, {c, QStringLiteral("echo out; echo err >&2; exit 3")}});
    ASSERT_TRUE(output.has_value());
    EXPECT_FALSE(output->succeeded());
    EXPECT_FALSE(output->crashed);
    EXPECT_EQ(output->exitCode, 3);
    EXPECT_EQ(output->out, QByteArray("out\n"));
    EXPECT_EQ(output->err, QByteArray("err\n"));
  }
  {
    const auto output = run({sh, {c, QStringLiteral("kill -9 $$")}});
    ASSERT_TRUE(output.has_value());
    EXPECT_TRUE(output->crashed);
    EXPECT_FALSE(output->succeeded());
  }
  {
    // Standard input is the null device: a reader ends at once instead of waiting.
    const auto output = run({QStringLiteral("/bin/cat"), {}});
    ASSERT_TRUE(output.has_value());
    EXPECT_TRUE(output->succeeded());
    EXPECT_EQ(output->out, QByteArray());
  }
}

TEST(SystemProcessRunner, AProgramThatCannotStartIsNoOutput) {
  const ProcessCommand cases[] = {
      {QStringLiteral("/nonexistent/tolvo-helper"), {QStringLiteral("install")}},
      {QStringLiteral("/etc/passwd"), {}},  // not executable
      // A bare name is not looked up in PATH, where anyone's folder may come first.
      {QStringLiteral("printf"), {QStringLiteral("x")}},
      {QString(), {}},
  };
  for (const auto& command : cases) {
    EXPECT_FALSE(run(command).has_value()) << command.program.toStdString();
  }
}

}  // namespace
}  // namespace daemonclient
