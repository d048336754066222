// The daemon set-up's states against a scripted daemon, VPN list, installer and clock:
// checks, refusals before any prompt, the checks after an installer, shared installations,
// the readiness poll, busy handling, and where the application and its daemon lie.
#include "daemonclient/helper_setup.h"

#include <chrono>
#include <deque>
#include <functional>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include "app/daemonclient/setup_fakes.h"
#include "app/harness/qt_printers.h"
#include "tolvo_build.h"

namespace daemonclient {

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit directly in
// daemonclient; inside the unnamed namespace below it would not be found for HelperSetup::State.
void PrintTo(HelperSetup::State state, std::ostream* os) {
  // Indexed by the enumerator's numeric value, so the names must follow the order in which the
  // states are declared, and a new state needs its name here too.
  static const char* const kNames[] = {
      "unknown",           "ready",    "needsInstall", "installing",
      "notInApplications", "otherVPN", "failed",       "busy"};
  *os << kNames[static_cast<int>(state)];
}

namespace {

using namespace std::chrono_literals;
using testing::LogCapture;
using State = HelperSetup::State;
using std::chrono::milliseconds;

const QString kOurs = QStringLiteral("1.0.0-13");
const QString kOld = QStringLiteral("1.0.0-12");

// An argument left out stays absent in the reply, which differs from a default value: a missing
// build is logged as "-", and a missing blocked field still clears the flag.
Reply daemonReply(std::optional<QString> build, std::optional<bool> blocked = std::nullopt,
                  std::optional<QString> error = std::nullopt) {
  // The qualified name picks the daemon's reply structure; a plain State in this namespace is the
  // alias for HelperSetup::State.
  daemonclient::State reply;
  reply.v = 1;
  reply.status = QStringLiteral("disconnected");
  reply.build = std::move(build);
  reply.blocked = blocked;
  reply.error = std::move(error);
  return reply;
}
Reply failed(Failure failure) { return std::unexpected(Error(std::move(failure))); }

// `count` replies with the old build, then one with ours.
std::deque<Reply> oursAfter(int count) {
  // With count 20 the first old reply goes to the check before the installer and nineteen to the
  // checks after it, so ours arrives at the twentieth of those.
  std::deque<Reply> replies(static_cast<std::size_t>(count), daemonReply(kOld));
  replies.push_back(daemonReply(kOurs));
  return replies;
}

Request stateRequest() {
  Request r;
  r.op = QStringLiteral("state");
  return r;
}

// Takes answers in order, repeating the last one once they run out.
template <typename T>
class Script {
 public:
  // The list must not be empty, and neither may the one given to set(), because next() reads the
  // front without a test.
  Script(std::initializer_list<T> answers) : answers_(answers) {}
  void set(std::deque<T> answers) { answers_ = std::move(answers); }
  T next() {
    T answer = answers_.front();
    // The last answer is never removed, so {true, false} yields true, false, false and so on, and
    // the front stays valid however often a test polls.
    if (answers_.size() > 1) answers_.pop_front();
    return answer;
  }

 private:
  std::deque<T> answers_;
};

// The world around one HelperSetup: what each seam was asked, and what it answers.
class World {
 public:
  // The paths are set in the body because root_ is declared after them and is therefore
  // initialised later. They are only strings under the temporary folder; neither the applications
  // folder nor the bundle is created on disk.
  World() {
    EXPECT_TRUE(root_.isValid());
    applications = root_.path() + QStringLiteral("/Applications/");
    bundle = applications + QStringLiteral("TolvoVPN.app");
  }

  // The seams capture this World, so it has to outlive the set-up built from them; the tests
  // declare it first. Scripts and results are read at each call and may change between calls,
  // whereas the bundle and the expected build must be set before this runs.
  HelperSetup::Environment environment() {
    HelperSetup::Environment env;
    env.bundlePath = bundle;
    env.applicationsFolder = applications;
    env.expectedBuild = expectedBuild;
    env.send = [this](Request r, milliseconds t) { return send(std::move(r), t); };
    env.otherVPNConnected = [this] { return otherVPN(); };
    env.runAsAdmin = [this](QStringList a, QString p) { return admin(std::move(a), std::move(p)); };
    env.sleep = [this](milliseconds pause) { return sleep(pause); };
    env.dropVaultCache = [this] { ++cacheDrops; };
    // The prefix lets a test see that a text went through localisation and which key it was asked
    // for.
    env.localize = [](const QString& key) { return QStringLiteral("text of ") + key; };
    return env;
  }

  // Holds the next installer runs until release() gives their result.
  void hold() {
    // Must happen before the installer starts, since admin() looks for the gate once, when it is
    // called. The gate is not removed afterwards, so later runs in the same World get the released
    // result as well, not installerResult.
    gate_ = std::make_unique<QPromise<bool>>();
    gate_->start();
  }
  // Needs an earlier hold(). The result goes in before finish(), because a finished promise takes
  // no more results and the waiting installer run would find none.
  void release(bool result) {
    gate_->addResult(result);
    gate_->finish();
  }

  [[nodiscard]] QString root() const { return root_.path(); }

  QString applications;
  QString bundle;
  QString expectedBuild = kOurs;

  // By default the daemon runs our build and no other VPN is connected, so a check ends in Ready
  // unless a test scripts something else.
  Script<Reply> replies{daemonReply(kOurs)};
  Script<bool> vpn{false};
  bool installerResult = true;
  std::function<void(int)> onSleep;  // told the number of pauses so far

  QList<Request> requests;
  QList<milliseconds> timeouts;
  // Counted apart from requests, which grows at sending: the difference between the two is the
  // number of exchanges still in flight.
  int answered = 0;  // replies handed back so far
  int vpnChecks = 0;
  struct AdminRun {
    QStringList arguments;
    QString prompt;
    State stateDuringRun;
  };
  QList<AdminRun> adminRuns;
  QList<milliseconds> sleeps;
  int cacheDrops = 0;
  // Set by Subject. Where it stays null, an installer run is recorded with the state Unknown.
  HelperSetup* setup = nullptr;  // for what the installer sees while it runs

 private:
  // QCoro tasks run at once up to their first suspension, so the request, its timeout and its
  // reply are settled during the call itself. Tests rely on this when they count requests before
  // the event loop has turned.
  QCoro::Task<Reply> send(Request request, milliseconds timeout) {
    requests.append(std::move(request));
    timeouts.append(timeout);
    Reply reply = replies.next();  // taken in the order of the requests
    // A real exchange always leaves the UI thread for a while.
    co_await QCoro::sleepFor(0ms);
    ++answered;
    co_return reply;
  }

  QCoro::Task<bool> otherVPN() {
    ++vpnChecks;
    co_return vpn.next();
  }

  QCoro::Task<bool> admin(QStringList arguments, QString prompt) {
    // Recorded before any waiting, so a test can see that a held installer has started and which
    // state the set-up showed at that moment.
    adminRuns.append({std::move(arguments), std::move(prompt),
                      setup != nullptr ? setup->state() : State::Unknown});
    // While a gate exists, the value given to release() decides and installerResult is ignored.
    if (gate_) co_return co_await gate_->future();
    co_return installerResult;
  }

  QCoro::Task<> sleep(milliseconds pause) {
    // The pause is recorded and the hook called before suspending, so a state set by the hook is
    // already in place when the poll wakes up.
    sleeps.append(pause);
    if (onSleep) onSleep(static_cast<int>(sleeps.size()));
    // Turns of the event loop, not time.
    co_await QCoro::sleepFor(0ms);
  }

  QTemporaryDir root_;
  std::unique_ptr<QPromise<bool>> gate_;
};

// A HelperSetup over a World, with the states it announced.
struct Subject {
  // Connected after construction, so the list holds changes only, without the initial Unknown. The
  // slot keeps a pointer to this object, which must therefore stay where it was built.
  explicit Subject(World& world) : setup(world.environment()) {
    world.setup = &setup;
    QObject::connect(&setup, &HelperSetup::stateChanged, [this](State s) { states.append(s); });
  }
  HelperSetup setup;
  QList<State> states;
};

// Runs the event loop until the task ends, or returns at once if it already has. The task is taken
// by reference so that the caller keeps owning it.
bool finishes(QCoro::Task<HelperSetup::Outcome>& task, HelperSetup::Outcome expected) {
  return QCoro::waitFor(task) == expected;
}

// A default-constructed outcome holds success; the failed one says only that the daemon is not
// ready, and the reason has to be read from the state.
const HelperSetup::Outcome kOK{};
const HelperSetup::Outcome kNotReady = std::unexpected(HelperSetup::NotReady{});

// The rows show the order of the check: the location first, then other VPNs, then the daemon. Each
// refusal ends it, so a bundle in the wrong place costs no VPN query, and another VPN costs no
// request.
TEST(HelperSetupCheck, EachAnswerAndItsState) {
  struct Case {
    const char* name;
    QString bundleUnderRoot;  // empty: the bundle in the applications folder under the root
    bool otherVPN;
    Reply reply;
    State state;
    bool blocked;  // it starts true
    QStringList log;
    int requests;
    // Stands last with a default so that only the rows about an empty expected build need to give
    // it. Those rows show that an empty reported build matches an empty expected one, while an
    // absent build does not.
    QString expected = kOurs;
  } cases[] = {
      {"outside the applications folder",
       QStringLiteral("/Users/u/Downloads/TolvoVPN.app"),
       false,
       daemonReply(kOurs),
       State::NotInApplications,
       true,
       {},
       0},
      {"a folder that only begins like it",
       QStringLiteral("/ApplicationsOld/TolvoVPN.app"),
       false,
       daemonReply(kOurs),
       State::NotInApplications,
       true,
       {},
       0},
      {"another VPN connected", {}, true, daemonReply(kOurs), State::OtherVPN, true, {}, 0},
      {"our build", {}, false, daemonReply(kOurs, false), State::Ready, false, {}, 1},
      {"our build, blocked", {}, false, daemonReply(kOurs, true), State::Ready, true, {}, 1},
      {"no blocked field", {}, false, daemonReply(kOurs), State::Ready, false, {}, 1},
      {"busy with another user, our build",
       {},
       false,
       daemonReply(kOurs, true, QStringLiteral("busy")),
       State::Ready,
       true,
       {},
       1},
      {"another build",
       {},
       false,
       daemonReply(kOld, false),
       State::NeedsInstall,
       false,
       {QStringLiteral("warning: helper build 1.0.0-12, app 1.0.0-13")},
       1},
      {"no build",
       {},
       false,
       daemonReply(std::nullopt, true),
       State::NeedsInstall,
       true,
       {QStringLiteral("warning: helper build -, app 1.0.0-13")},
       1},
      {"our build with a trailing space",
       {},
       false,
       daemonReply(QStringLiteral("1.0.0-13 ")),
       State::NeedsInstall,
       false,
       {QStringLiteral("warning: helper build 1.0.0-13 , app 1.0.0-13")},
       1},
      {"empty build expected, empty build reported",
       {},
       false,
       daemonReply(QString()),
       State::Ready,
       false,
       {},
       1,
       QString()},
      {"empty build expected, none reported",
       {},
       false,
       daemonReply(std::nullopt),
       State::NeedsInstall,
       false,
       {QStringLiteral("warning: helper build -, app ")},
       1,
       QString()},
      // The installation recorded another application: reinstalling mends it; no news.
      {"refused as caller",
       {},
       false,
       failed(Failure::refused(QStringLiteral("app"))),
       State::NeedsInstall,
       true,
       {},
       1},
      {"refused as invalid",
       {},
       false,
       failed(Failure::refused(QStringLiteral("invalid"))),
       State::NeedsInstall,
       true,
       {QStringLiteral("warning: helper check: refused(\"invalid\")")},
       1},
      {"unreachable",
       {},
       false,
       failed(Failure::unreachable()),
       State::NeedsInstall,
       true,
       {QStringLiteral("warning: helper check: unreachable")},
       1},
      {"not root",
       {},
       false,
       failed(Failure::notRoot()),
       State::NeedsInstall,
       true,
       {QStringLiteral("warning: helper check: notRoot")},
       1},
      {"an invalid reply",
       {},
       false,
       failed(Failure::invalid()),
       State::NeedsInstall,
       true,
       {QStringLiteral("warning: helper check: invalid")},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    if (!c.bundleUnderRoot.isEmpty()) world.bundle = world.root() + c.bundleUnderRoot;
    world.expectedBuild = c.expected;
    world.vpn.set({c.otherVPN});
    world.replies.set({c.reply});
    Subject subject(world);
    // Starting from true tells a flag left alone from one that was written: a failed exchange
    // keeps true, whereas a reply without the field turns it to false.
    subject.setup.setBlocked(true);

    LogCapture log("org.tolvo.helperapp.helper");
    QCoro::waitFor(subject.setup.check());

    EXPECT_EQ(subject.setup.state(), c.state);
    EXPECT_EQ(subject.setup.blocked(), c.blocked);
    EXPECT_EQ(log.lines, c.log);
    EXPECT_EQ(world.vpnChecks, c.state == State::NotInApplications ? 0 : 1);
    // Has to be an ASSERT, since the lines below read the first request and must not run on an
    // empty list.
    ASSERT_EQ(world.requests.size(), c.requests);
    // Exactly v 1 and op "state": no acknowledgement rides on the readiness check.
    if (c.requests == 1) {
      EXPECT_EQ(world.requests.front(), stateRequest());
      EXPECT_EQ(world.timeouts.front(), 3s);
    }
    EXPECT_TRUE(world.adminRuns.isEmpty());
  }
}

// Nine checks give four lines. Three unreachable in a row log once and two old builds log once;
// our build then resets the memory, so the next unreachable is logged. The silent refusal of the
// application replaces what was remembered, so the last unreachable is logged again.
TEST(HelperSetupCheck, RepeatedChecksLogOnlyAChangeOfWhatIsWrong) {
  World world;
  world.replies.set({failed(Failure::unreachable()), failed(Failure::unreachable()),
                     failed(Failure::unreachable()), daemonReply(kOld), daemonReply(kOld),
                     daemonReply(kOurs), failed(Failure::unreachable()),
                     failed(Failure::refused(QStringLiteral("app"))),
                     failed(Failure::unreachable())});
  Subject subject(world);
  LogCapture log("org.tolvo.helperapp.helper");
  // One check for each scripted reply; a reply added above needs this count raised.
  for (int i = 0; i < 9; ++i) QCoro::waitFor(subject.setup.check());
  EXPECT_EQ(log.lines, (QStringList{
                           QStringLiteral("warning: helper check: unreachable"),
                           QStringLiteral("warning: helper build 1.0.0-12, app 1.0.0-13"),
                           // Told again once the daemon had answered in between.
                           QStringLiteral("warning: helper check: unreachable"),
                           // A refusal of this application is not news, but it is a change.
                           QStringLiteral("warning: helper check: unreachable"),
                       }));
}

// The World's default answers would lead to Ready and clear the blocked flag, so a check that went
// ahead would show in both values as well as in the counters.
TEST(HelperSetupCheck, DoesNothingWhileInstalling) {
  World world;
  Subject subject(world);
  subject.setup.setState(State::Installing);
  subject.setup.setBlocked(true);
  QCoro::waitFor(subject.setup.check());
  EXPECT_EQ(subject.setup.state(), State::Installing);
  EXPECT_TRUE(subject.setup.blocked());
  EXPECT_EQ(world.vpnChecks, 0);
  EXPECT_TRUE(world.requests.isEmpty());
}

TEST(HelperSetupInstall, RefusedBeforeAnyPrompt) {
  struct Case {
    const char* name;
    bool outside;
    bool otherVPN;
    State state;
  } cases[] = {
      {"outside the applications folder", true, false, State::NotInApplications},
      {"another VPN connected", false, true, State::OtherVPN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    if (c.outside) world.bundle = QStringLiteral("/tmp/TolvoVPN.app");
    world.vpn.set({c.otherVPN});
    // An old daemon is what would normally start the installer. With a ready one, the absence of a
    // prompt would prove nothing about the refusal.
    world.replies.set({daemonReply(kOld)});
    Subject subject(world);
    auto install = subject.setup.install();
    EXPECT_TRUE(finishes(install, kNotReady));
    EXPECT_EQ(subject.setup.state(), c.state);
    EXPECT_TRUE(world.adminRuns.isEmpty());
    EXPECT_TRUE(world.requests.isEmpty());
    EXPECT_TRUE(world.sleeps.isEmpty());
    EXPECT_EQ(world.cacheDrops, 0);
  }
}

// The installation makes its own check whatever state it starts from, so an earlier Busy or Failed
// does not lead to a needless administrator prompt. The single request shows that no polling
// follows.
TEST(HelperSetupInstall, AReadyDaemonNeedsNoInstaller) {
  for (State start : {State::Unknown, State::Busy, State::Failed, State::NeedsInstall}) {
    SCOPED_TRACE(::testing::PrintToString(start));
    World world;
    world.replies.set({daemonReply(kOurs)});
    Subject subject(world);
    subject.setup.setState(start);
    auto install = subject.setup.install();
    EXPECT_TRUE(finishes(install, kOK));
    EXPECT_EQ(subject.setup.state(), State::Ready);
    EXPECT_TRUE(world.adminRuns.isEmpty());
    EXPECT_EQ(world.requests.size(), 1);
  }
}

// Four requests in all: one before the installer and three after it, the last of which finds our
// build.
TEST(HelperSetupInstall, UpgradesAndWaitsForOurBuild) {
  World world;
  // The first check finds the old daemon; the new one answers at the third check after.
  world.replies.set({daemonReply(kOld), daemonReply(kOld), daemonReply(kOld), daemonReply(kOurs)});
  Subject subject(world);

  auto install = subject.setup.install();
  EXPECT_TRUE(finishes(install, kOK));

  ASSERT_EQ(world.adminRuns.size(), 1);
  EXPECT_EQ(world.adminRuns[0].arguments,
            (QStringList{QStringLiteral("install"), QStringLiteral("-app"), world.bundle}));
  EXPECT_EQ(world.adminRuns[0].prompt, QStringLiteral("text of mac.helper.install.prompt"));
  EXPECT_EQ(world.adminRuns[0].stateDuringRun, State::Installing);
  // Unknown stands between the installer and the checks because a check does nothing while the
  // state is Installing. The second old reply after the installer adds no entry, since
  // NeedsInstall is already held.
  EXPECT_EQ(subject.states, (QList<State>{State::NeedsInstall, State::Installing, State::Unknown,
                                          State::NeedsInstall, State::Ready}));
  EXPECT_EQ(world.requests.size(), 4);
  // The pauses lie between the checks, with none before the first or after the one that succeeds:
  // three checks, two pauses.
  EXPECT_EQ(world.sleeps, (QList<milliseconds>{250ms, 250ms}));
  EXPECT_EQ(world.cacheDrops, 1);
}

// After the installer there are at most twenty checks, and a pause follows each one that does not
// find the daemon ready. A run that gives up therefore shows 1 + 20 = 21 requests and 20 pauses,
// that is 5 seconds of waiting at 250 ms each.
TEST(HelperSetupInstall, FailsWithoutBothAGoodInstallerAndOurBuild) {
  struct Case {
    const char* name;
    bool installer;
    std::deque<Reply> replies;  // the first answers the check before the installer
    std::deque<bool> vpn;
    HelperSetup::Outcome outcome;
    State state;
    // Counts what reached the daemon, not the checks made. When another VPN appears after the
    // installer, all twenty later checks stop at the VPN query, which leaves one request but still
    // 20 pauses.
    int requests;
    int sleeps;
  } cases[] = {
      {"the installer fails and the old daemon stays",
       false,
       {daemonReply(kOld)},
       {false},
       kNotReady,
       State::Failed,
       21,
       20},
      {"the installer succeeds but the build never matches",
       true,
       {daemonReply(kOld)},
       {false},
       kNotReady,
       State::Failed,
       21,
       20},
      {"the installer succeeds but nothing answers",
       true,
       {daemonReply(kOld), failed(Failure::unreachable())},
       {false},
       kNotReady,
       State::Failed,
       21,
       20},
      // A failed installer proves nothing about a daemon that answers: success needs both.
      {"the installer fails but our build answers",
       false,
       {daemonReply(kOld), daemonReply(kOurs)},
       {false},
       kNotReady,
       State::Failed,
       2,
       0},
      // The first reply answers the check before the installer.
      {"our build at the twentieth check", true, oursAfter(20), {false}, kOK, State::Ready, 21, 19},
      {"our build only at the twenty-first check",
       true,
       oursAfter(21),
       {false},
       kNotReady,
       State::Failed,
       21,
       20},
      // What the last check found stays on show.
      {"another VPN connects meanwhile",
       true,
       {daemonReply(kOld)},
       {false, true},
       kNotReady,
       State::OtherVPN,
       1,
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.installerResult = c.installer;
    world.replies.set(c.replies);
    world.vpn.set(c.vpn);
    Subject subject(world);
    auto install = subject.setup.install();
    EXPECT_TRUE(finishes(install, c.outcome));
    EXPECT_EQ(subject.setup.state(), c.state);
    EXPECT_EQ(world.adminRuns.size(), 1);
    EXPECT_EQ(world.requests.size(), c.requests);
    EXPECT_EQ(world.sleeps, QList<milliseconds>(c.sleeps, 250ms));
    // The cache is dropped once for each installer run, also when the run or the polling after it
    // fails.
    EXPECT_EQ(world.cacheDrops, 1);
  }
}

TEST(HelperSetupInstall, ConcurrentCallsShareOneInstaller) {
  for (const bool installer : {true, false}) {
    SCOPED_TRACE(installer ? "the installer succeeds" : "the installer fails");
    World world;
    // The two old replies answer the two overlapping checks, and ours is kept for the check after
    // the installer. A check made by the third call would use it up too early.
    world.replies.set({daemonReply(kOld), daemonReply(kOld), daemonReply(kOurs)});
    world.hold();
    Subject subject(world);

    // Two screens ask at once: both checks are in flight before either has an answer.
    auto first = subject.setup.install();
    auto second = subject.setup.install();
    // True without a turn of the event loop, because both calls run straight through the VPN query
    // to the suspension inside send().
    EXPECT_EQ(world.requests.size(), 2);
    // The second check's late answer must not undo `installing`, nor start a second run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.answered == 2; }, 5000));
    EXPECT_EQ(subject.setup.state(), State::Installing);
    EXPECT_EQ(world.adminRuns.size(), 1);
    // A third asks while the installer runs: no check of its own, it just joins.
    auto third = subject.setup.install();
    // Gives a stray request time to show up before its absence is tested.
    QTest::qWait(20);
    EXPECT_EQ(world.requests.size(), 2);

    world.release(installer);
    // The one result reaches all three callers, including the failure: our build answers in both
    // rounds, yet a failed installer still makes the outcome not ready.
    const HelperSetup::Outcome outcome = installer ? kOK : kNotReady;
    EXPECT_TRUE(finishes(first, outcome));
    EXPECT_TRUE(finishes(second, outcome));
    EXPECT_TRUE(finishes(third, outcome));
    EXPECT_EQ(world.adminRuns.size(), 1);
    EXPECT_EQ(world.cacheDrops, 1);
    EXPECT_EQ(subject.setup.state(), installer ? State::Ready : State::Failed);
    // Counts announcements, so it also catches a state that left Installing for a moment and came
    // back, which the final state would not show.
    EXPECT_EQ(subject.states.count(State::Installing), 1);
  }
}

// Callers share an installation only while it runs. Once it has ended, a new call must start
// afresh and not be handed the old failure.
TEST(HelperSetupInstall, AFinishedInstallationIsNotJoinedAgain) {
  World world;
  world.installerResult = false;
  world.replies.set({daemonReply(kOld)});
  Subject subject(world);
  auto failing = subject.setup.install();
  EXPECT_TRUE(finishes(failing, kNotReady));
  EXPECT_EQ(subject.setup.state(), State::Failed);

  // Offered again after a failure, the installation runs again.
  world.installerResult = true;
  // The old build comes first again because the second installation begins with its own check;
  // with ours in front it would succeed without running the installer.
  world.replies.set({daemonReply(kOld), daemonReply(kOurs)});
  auto again = subject.setup.install();
  EXPECT_TRUE(finishes(again, kOK));
  EXPECT_EQ(world.adminRuns.size(), 2);
  EXPECT_EQ(world.cacheDrops, 2);
}

// Four checks: the first stops at the other VPN and sends nothing, and the next three get no
// answer, the old build and ours. That makes three requests with three pauses between the checks;
// the cache is dropped once, for the whole wait.
TEST(HelperSetupWaitReady, ChecksEverySecondUntilReady) {
  World world;
  // Not in the list while another VPN is up; then no daemon; then an old one; then ours.
  world.vpn.set({true, false});
  world.replies.set({failed(Failure::unreachable()), daemonReply(kOld), daemonReply(kOurs)});
  Subject subject(world);
  QCoro::waitFor(subject.setup.waitReady());
  EXPECT_EQ(subject.setup.state(), State::Ready);
  EXPECT_EQ(world.vpnChecks, 4);
  EXPECT_EQ(world.requests.size(), 3);
  EXPECT_EQ(world.sleeps, (QList<milliseconds>{1s, 1s, 1s}));
  EXPECT_EQ(world.cacheDrops, 1);
  EXPECT_TRUE(world.adminRuns.isEmpty());
}

TEST(HelperSetupWaitReady, EndsOnBusy) {
  {
    SCOPED_TRACE("busy from the start");
    World world;
    Subject subject(world);
    // The World would answer with our build, so a single check would turn Busy into Ready. The
    // wait has to look at the state before it checks.
    subject.setup.setState(State::Busy);
    QCoro::waitFor(subject.setup.waitReady());
    EXPECT_EQ(subject.setup.state(), State::Busy);
    EXPECT_TRUE(world.requests.isEmpty());
    EXPECT_TRUE(world.sleeps.isEmpty());
    EXPECT_EQ(world.cacheDrops, 1);
  }
  {
    SCOPED_TRACE("a start refused as busy while it polls");
    World world;
    world.replies.set({daemonReply(kOld)});
    Subject subject(world);
    // Busy arrives during the second pause, after two checks. The poll must notice it on waking,
    // as a third check would overwrite it with NeedsInstall and show up as a third request.
    world.onSleep = [&](int pauses) {
      if (pauses == 2) subject.setup.setState(State::Busy);
    };
    QCoro::waitFor(subject.setup.waitReady());
    EXPECT_EQ(subject.setup.state(), State::Busy);
    EXPECT_EQ(world.requests.size(), 2);
    EXPECT_EQ(world.cacheDrops, 1);
  }
}

// While the installer runs, the wait goes on pausing but queries neither the VPN list nor the
// daemon. It ends once the installation has brought the state to Ready.
TEST(HelperSetupWaitReady, OnlyWaitsWhileAnInstallationRuns) {
  World world;
  world.replies.set({daemonReply(kOld), daemonReply(kOurs)});
  world.hold();
  Subject subject(world);
  auto install = subject.setup.install();
  ASSERT_TRUE(QTest::qWaitFor([&] { return world.adminRuns.size() == 1; }, 5000));

  auto wait = subject.setup.waitReady();
  // Three pauses prove that the wait has gone round several times, so the unchanged counters below
  // mean that it skipped its checks and not that it had yet to start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return world.sleeps.size() >= 3; }, 5000));
  EXPECT_EQ(world.requests.size(), 1);  // the installation's own first check only
  EXPECT_EQ(world.vpnChecks, 1);

  world.release(true);
  EXPECT_TRUE(finishes(install, kOK));
  QCoro::waitFor(wait);
  EXPECT_EQ(subject.setup.state(), State::Ready);
  EXPECT_EQ(world.cacheDrops, 2);  // one for the installation, one for the wait
}

// Its own pauses end when the set-up goes, and the poll then ends without touching it.
TEST(HelperSetupWaitReady, AGoneSetUpEndsItsPauseAtOnce) {
  World world;
  world.replies.set({daemonReply(kOld)});
  auto env = world.environment();
  // Without this seam the set-up uses its own timer, so the pause here is a real second and not a
  // turn of the event loop.
  env.sleep = nullptr;
  auto setup = std::make_unique<HelperSetup>(std::move(env));
  bool done = false;
  // The lambda captures nothing because it is destroyed at the end of this statement while its
  // coroutine is still suspended. Parameters live on in the coroutine's frame, and the flag passed
  // by reference belongs to the test.
  auto poll = [](QCoro::Task<> wait, bool& ended) -> QCoro::Task<> {
    co_await std::move(wait);
    ended = true;
  }(setup->waitReady(), done);
  ASSERT_TRUE(QTest::qWaitFor([&] { return world.answered == 1; }, 5000));
  // The reply has been handed back by now, but the poll still has to process it and enter its
  // pause; this leaves time for that.
  QTest::qWait(20);
  EXPECT_FALSE(done);  // in the second's pause
  setup.reset();
  // Well before the second is over.
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 300));
  EXPECT_EQ(world.requests.size(), 1);
  // The cache is dropped when a wait ends on Ready or Busy; a wait cut off by the set-up's
  // destruction leaves it alone.
  EXPECT_EQ(world.cacheDrops, 0);
}

// Clearing Busy leads to Ready and must leave the other seven states as they are, so a caller may
// clear without looking at the state first.
TEST(HelperSetupState, ClearBusyAndNotifications) {
  for (State s : {State::Unknown, State::Ready, State::NeedsInstall, State::Installing,
                  State::NotInApplications, State::OtherVPN, State::Failed, State::Busy}) {
    SCOPED_TRACE(::testing::PrintToString(s));
    World world;
    Subject subject(world);
    subject.setup.setState(s);
    subject.setup.clearBusy();
    EXPECT_EQ(subject.setup.state(), s == State::Busy ? State::Ready : s);
  }

  World world;
  Subject subject(world);
  int blockedChanges = 0;
  QObject::connect(&subject.setup, &HelperSetup::blockedChanged, [&] { ++blockedChanges; });
  subject.setup.setState(State::Unknown);  // the value held: no news
  subject.setup.setState(State::Busy);
  subject.setup.setState(State::Busy);
  subject.setup.setBlocked(false);
  subject.setup.setBlocked(true);
  subject.setup.setBlocked(true);
  // Three calls to setState give one announcement, as the first and the last repeat the value
  // already held. Likewise, of the three calls to setBlocked only the change from false to true is
  // announced.
  EXPECT_EQ(subject.states, QList<State>{State::Busy});
  EXPECT_EQ(blockedChanges, 1);
}

// An executable belongs to a bundle only when it lies in Contents/MacOS of a folder ending in
// .app. The last two rows each break one half of that rule, and the row with quotes, spaces and a
// backslash shows that such characters pass through unchanged.
TEST(HelperSetupLayout, BundleAndItsDaemon) {
  struct Case {
    QString executable;
    QString bundle;
    QString helper;
  } cases[] = {
      {QStringLiteral("/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN"),
       QStringLiteral("/Applications/TolvoVPN.app"),
       QStringLiteral("/Applications/TolvoVPN.app/Contents/Helpers/tolvo-helper")},
      {QStringLiteral("/Applications/My \"VPN\" \\ apps/Tolvo VPN.app/Contents/MacOS/TolvoVPN"),
       QStringLiteral("/Applications/My \"VPN\" \\ apps/Tolvo VPN.app"),
       QStringLiteral(
           "/Applications/My \"VPN\" \\ apps/Tolvo VPN.app/Contents/Helpers/tolvo-helper")},
      // Without a bundle the executable stands for itself; its daemon lies beside it.
      {QStringLiteral("/opt/tolvo/bin/TolvoVPN"), QStringLiteral("/opt/tolvo/bin/TolvoVPN"),
       QStringLiteral("/opt/tolvo/bin/tolvo-helper")},
      {QStringLiteral("/Applications/Tolvo/Contents/MacOS/TolvoVPN"),
       QStringLiteral("/Applications/Tolvo/Contents/MacOS/TolvoVPN"),
       QStringLiteral("/Applications/Tolvo/Contents/MacOS/tolvo-helper")},
      {QStringLiteral("/Applications/TolvoVPN.app/Contents/Resources/TolvoVPN"),
       QStringLiteral("/Applications/TolvoVPN.app/Contents/Resources/TolvoVPN"),
       QStringLiteral("/Applications/TolvoVPN.app/Contents/Resources/tolvo-helper")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable.toStdString());
    EXPECT_EQ(HelperSetup::bundleOf(c.executable), c.bundle);
    // Fed with the expected bundle and not with the result of bundleOf, so that a mistake in one
    // function does not hide or cause a failure in the other.
    EXPECT_EQ(HelperSetup::bundledHelperOf(c.bundle), c.helper);
  }
}

TEST(HelperSetupSystem, TheBuildsValuesAndEverySeam) {
  // The test program does not lie in a bundle, so its own file path stands for the bundle path, as
  // in the layout cases above.
  const auto env = HelperSetup::Environment::system();
  EXPECT_EQ(env.bundlePath, QCoreApplication::applicationFilePath());
  EXPECT_EQ(env.applicationsFolder, QStringLiteral("/Applications/"));
  EXPECT_EQ(env.expectedBuild, QString::fromUtf8(tolvo::kHelperBuild));
  // These are only tested for being set. Apart from the VPN query below none of them is called,
  // since they would reach the real system.
  EXPECT_TRUE(env.send && env.otherVPNConnected && env.runAsAdmin && env.dropVaultCache &&
              env.localize);
  // The pauses are the set-up's own, so that they end when it goes.
  EXPECT_FALSE(env.sleep);
  // Linux lists no VPN services.
  EXPECT_FALSE(QCoro::waitFor(env.otherVPNConnected()));

  // One instance serves the whole process, and this test expects it untouched. Other tests in the
  // same program therefore have to build their own set-up and not change this one.
  HelperSetup& shared = HelperSetup::shared();
  EXPECT_EQ(&shared, &HelperSetup::shared());
  EXPECT_EQ(shared.state(), State::Unknown);
  EXPECT_FALSE(shared.blocked());
}

}  // namespace
}  // namespace daemonclient
