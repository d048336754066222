// The system side of installing the daemon: the administrator commands as exact text and
// argument vectors, what a run's end means and logs, and the reading of the VPN list.
#include "daemonclient/setup_platform.h"

#include <gtest/gtest.h>
#include <QCoroTask>

#include "app/daemonclient/setup_fakes.h"
#include "app/harness/qt_printers.h"

namespace daemonclient {
namespace {

using testing::exited;
using testing::FakeProcessRunner;
using testing::LogCapture;

const QString kPrompt = QStringLiteral("TolvoVPN wants to install its helper.");

// Program first, then its arguments, which is the order adminScript() and the pkexec vector both
// use. The bundle appears twice, inside the helper's path and as the last item, so an awkward
// character in its name has to survive in two places.
QStringList installItems(const QString& bundle) {
  return {bundle + QStringLiteral("/Contents/Helpers/tolvo-helper"), QStringLiteral("install"),
          QStringLiteral("-app"), bundle};
}

// Two layers of quoting meet here. adminScript() escapes backslashes and double quotes so that
// each item is a valid AppleScript string literal, and AppleScript's "quoted form of" does the
// shell quoting when the script runs. That is why "it's" passes through unchanged: a single quote
// means nothing inside the literal. The whole text is compared, so the joining spaces count as
// well.
TEST(AdminScript, QuotesEveryItemAndThePrompt) {
  struct Case {
    const char* name;
    QStringList items;
    QString prompt;
    QString script;
  } cases[] = {
      {"a bundle path with a space", installItems(QStringLiteral("/Applications/Tolvo VPN.app")),
       kPrompt,
       QStringLiteral("do shell script "
                      "quoted form of \"/Applications/Tolvo VPN.app/Contents/Helpers/tolvo-helper\""
                      " & \" \" & quoted form of \"install\""
                      " & \" \" & quoted form of \"-app\""
                      " & \" \" & quoted form of \"/Applications/Tolvo VPN.app\""
                      " with prompt \"TolvoVPN wants to install its helper.\""
                      " with administrator privileges")},
      // Backslashes are doubled before quotes gain theirs, or the added ones would double too.
      {"a quote and a backslash in a folder name",
       {QStringLiteral("/Applications/a \"b\" c\\d/x"), QStringLiteral("it's")},
       QStringLiteral("say \"yes\" \\ no"),
       QStringLiteral("do shell script "
                      "quoted form of \"/Applications/a \\\"b\\\" c\\\\d/x\""
                      " & \" \" & quoted form of \"it's\""
                      " with prompt \"say \\\"yes\\\" \\\\ no\""
                      " with administrator privileges")},
      {"a backslash right before a quote",
       {QStringLiteral("\\\"")},
       QString(),
       QStringLiteral("do shell script quoted form of \"\\\\\\\"\" with prompt \"\""
                      " with administrator privileges")},
  };
  // In the last case the item is two characters, a backslash and a quote. Doubling the backslash
  // and then escaping the quote gives three backslashes and a quote. The other order would give
  // four backslashes and a bare quote, which would end the literal early. The same case shows that
  // an empty prompt is still written out, as a pair of quotes.
  for (const auto& c : cases) {
    EXPECT_EQ(adminScript(c.items, c.prompt), c.script) << c.name;
  }
}

TEST(AdminCommand, EachPlatformsTool) {
  // Spaces, quotes and a backslash in one name, so any quoting or splitting of the pkexec vector
  // would show up as a mismatch.
  const QString bundle = QStringLiteral("/Applications/My \"VPN\" \\ apps/TolvoVPN.app");
  const QStringList items = installItems(bundle);
  const QStringList arguments = items.mid(1);
  const QString helper = items.front();

  const ProcessCommand mac = adminCommand(AdminTool::Osascript, helper, arguments, kPrompt);
  EXPECT_EQ(mac.program, QStringLiteral("/usr/bin/osascript"));
  // The expected script comes from adminScript() itself, so this checks just the wrapping in "-e"
  // and the joining of helper and arguments; the exact text is pinned by the AdminScript test.
  EXPECT_EQ(mac.arguments, (QStringList{QStringLiteral("-e"), adminScript(items, kPrompt)}));

  // pkexec takes the vector as it stands: no item is quoted, joined or split.
  const ProcessCommand pkexec = adminCommand(AdminTool::Pkexec, helper, arguments, kPrompt);
  EXPECT_EQ(pkexec.program, QStringLiteral("/usr/bin/pkexec"));
  // Equality with the items also shows that the prompt is not passed on: pkexec gets the helper
  // and its arguments and nothing else.
  EXPECT_EQ(pkexec.arguments, items);
  EXPECT_EQ(pkexec.arguments.back(), bundle);
}

// Success needs both a normal end and status 0: the killed case carries code 0 and still fails. A
// failed run logs its standard error without the final newline, after "helper " and the label
// given to runAsAdmin(). Standard error from a successful run is not logged, and a program that
// did not start leaves nothing in this category.
TEST(RunAsAdmin, ExitStatusDecidesAndFailuresAreLogged) {
  struct Case {
    const char* name;
    std::optional<ProcessOutput> output;
    bool result;
    QStringList log;
  } cases[] = {
      {"status 0", exited(0, "done\n", "a note on standard error\n"), true, {}},
      {"the dialog cancelled",
       exited(1, {}, "0:1: execution error: User canceled. (-128)\n"),
       false,
       {QStringLiteral("warning: helper install: 0:1: execution error: User canceled. (-128)")}},
      {"killed",
       ProcessOutput{0, true, {}, "terminated\n"},
       false,
       {QStringLiteral("warning: helper install: terminated")}},
      {"not started", std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    auto runner = std::make_shared<FakeProcessRunner>();
    runner->answer(c.output);
    const ProcessCommand command{QStringLiteral("/usr/bin/pkexec"), {QStringLiteral("x")}};
    // Installed before the run and destroyed at the end of each round, so every case starts with
    // no lines and the earlier handler is back in place between cases.
    LogCapture log("org.tolvo.helperapp.helper");
    // waitFor() returns once the task has finished, so the log and the recorded calls can be read
    // straight afterwards.
    EXPECT_EQ(QCoro::waitFor(runAsAdmin(runner, command, QStringLiteral("install"))), c.result)
        << c.name;
    EXPECT_EQ(log.lines, c.log) << c.name;
    // An assertion that ends the test, because front() below must not be called on an empty list.
    ASSERT_EQ(runner->calls().size(), 1) << c.name;
    EXPECT_EQ(runner->calls().front(), command) << c.name;
  }
}

// A line counts when it holds both "(Connected)" and "org.tolvo", in that exact case. In the mixed
// listing the first line names us but is disconnected, the second is connected but names another,
// and the fourth has both, so a scan that gave up at the first line naming us would answer
// wrongly.
TEST(VPNList, OnlyAConnectedLineNamingUsCounts) {
  struct Case {
    const char* name;
    QByteArray listing;
    bool connected;
  } cases[] = {
      {"empty", "", false},
      {"ours, connected",
       "Available network connection services in the current set (*=enabled):\n"
       "* (Connected)      1C2D-44 VPN (org.tolvo.tunnel)      \"TolvoVPN\"    [VPN/org.tolvo]\n",
       true},
      {"ours, not connected",
       "* (Disconnected)   1C2D-44 VPN (org.tolvo.tunnel)      \"TolvoVPN\"    [VPN/org.tolvo]\n",
       false},
      {"another vendor's, connected",
       "* (Connected)      77AA-01 VPN (com.example.vpn)       \"Example\"     [VPN/Example]\n",
       false},
      {"ours among others, connected last",
       "* (Disconnected)   1C2D-44 VPN (org.tolvo.tunnel)\n"
       "* (Connected)      77AA-01 VPN (com.example.vpn)\n"
       "\n"
       "* (Connected)      1C2D-45 VPN (org.tolvo.tunnel)\n",
       true},
      // The two words must share a line.
      {"split across lines", "* (Connected) 77AA-01 VPN\n  org.tolvo\n", false},
      {"case matters", "* (connected) org.tolvo\n* (Connected) ORG.TOLVO\n", false},
      {"no final newline", "(Connected) org.tolvo", true},
      {"invalid UTF-8 around the words", "\xff\xfe(Connected)\xc3 org.tolvo\x80\n", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listsConnectedVPN(c.listing), c.connected) << c.name;
  }
}

// The answer comes from the text alone: status 3 with a matching line still counts as connected,
// while a listing that cannot start reads as not connected.
TEST(VPNList, RunsTheSystemListing) {
  struct Case {
    const char* name;
    std::optional<ProcessOutput> output;
    bool connected;
  } cases[] = {
      {"connected", exited(0, "* (Connected) 1 VPN (org.tolvo.tunnel)\n"), true},
      {"the status is not read", exited(3, "* (Connected) 1 VPN (org.tolvo.tunnel)\n"), true},
      {"nothing of ours", exited(0, "* (Connected) 1 VPN (com.example)\n"), false},
      {"cannot start", std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto runner = std::make_shared<FakeProcessRunner>();
    runner->answer(c.output);
    EXPECT_EQ(QCoro::waitFor(connectedVPNListed(runner)), c.connected) << c.name;
    ASSERT_EQ(runner->calls().size(), 1) << c.name;
    EXPECT_EQ(runner->calls().front().program, QStringLiteral("/usr/sbin/scutil"));
    // Two separate arguments, not one string with a space, since no shell is there to split them.
    EXPECT_EQ(runner->calls().front().arguments,
              (QStringList{QStringLiteral("--nc"), QStringLiteral("list")}));
  }
}

}  // namespace
}  // namespace daemonclient
