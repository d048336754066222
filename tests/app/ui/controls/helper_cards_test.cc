// The daemon's cards over a HelperSetup with scripted seams: which notice each state
// shows, the block card's "open" exchange, and the install card's body and button.
#include "ui/controls/helper_cards.h"

#include <gtest/gtest.h>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qt_printers.h"

namespace ui {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using daemonclient::HelperSetup;
using daemonclient::Reply;
using daemonclient::Request;
using State = HelperSetup::State;
using Kind = model::Conn::Kind;
using Action = HelperCard::Action;

// The seams of one HelperSetup: every exchange is recorded and answered with `reply`;
// the installer reports `installerResult`.
struct World {
  // The applications folder below lies in this temporary one, so the tests don't depend on what is
  // installed on the machine.
  QTemporaryDir root;
  QList<Request> requests;
  QList<std::chrono::milliseconds> timeouts;
  // Gives a protocol version but no build, so it can't match the expected build "42". An install
  // that asks the daemon afterwards therefore never finds the one it wants.
  Reply reply = daemonclient::State{.v = 1};
  bool installerResult = false;
  int installerRuns = 0;
  // Runs inside the installer call, the one moment at which a test can see how a card looks during
  // an install.
  std::function<void()> duringInstall;

  // The lambdas keep a pointer to this World, so it must outlive the HelperSetup built from them.
  // The tests ensure that by declaring the world first.
  HelperSetup::Environment environment() {
    HelperSetup::Environment env;
    env.applicationsFolder = root.path() + u"/Applications/"_s;
    env.bundlePath = env.applicationsFolder + u"TolvoVPN.app"_s;
    env.expectedBuild = u"42"_s;
    // The parameters are taken by value because a coroutine goes on after its caller has returned,
    // when a reference might no longer be valid.
    env.send = [this](Request r, std::chrono::milliseconds t) -> QCoro::Task<Reply> {
      requests.append(std::move(r));
      timeouts.append(t);
      // Even a wait of zero gives control back to the event loop. The reply thus comes after
      // `act()` has returned, and a test can see the card working.
      co_await QCoro::sleepFor(0ms);
      co_return reply;
    };
    env.otherVPNConnected = []() -> QCoro::Task<bool> { co_return false; };
    env.runAsAdmin = [this](QStringList, QString) -> QCoro::Task<bool> {
      ++installerRuns;
      if (duringInstall) duringInstall();
      co_await QCoro::sleepFor(0ms);
      co_return installerResult;
    };
    // Waits no real time, whatever was asked for, so retries between exchanges finish within a
    // test's time limit.
    env.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_await QCoro::sleepFor(0ms); };
    env.dropVaultCache = [] {};
    // Returns the key itself, so texts can be compared without a language being loaded.
    env.localize = [](const QString& key) { return key; };
    return env;
  }
};

// `std::nullopt` stands for a reply that leaves the field out, which is not the same input as an
// explicit false.
daemonclient::State replyBlocked(std::optional<bool> blocked) {
  daemonclient::State s;
  s.v = 1;
  s.blocked = blocked;
  return s;
}

// Checks the plain function and the live model against one table, so the two can't drift apart.
TEST(HelperNotice, EveryStateShowsItsCard) {
  const HelperCard block{u"win.blocked.title"_s, u"win.blocked.body"_s, u"win.blocked.open"_s,
                         Action::open};
  const HelperCard install{u"mac.helper.install.title"_s, u"mac.helper.install.body"_s,
                           u"mac.helper.install.action"_s, Action::install};
  // A failed install keeps the title and the button of the install card; only the body tells them
  // apart, and the button lets the user try again.
  const HelperCard failed{u"mac.helper.install.title"_s, u"mac.helper.failed"_s,
                          u"mac.helper.install.action"_s, Action::install};
  const HelperCard outside{u"mac.install.title"_s, u"mac.install.body"_s, {}, Action::none};
  const HelperCard other{u"mac.helper.other.title"_s, u"mac.helper.other.body"_s, {}, Action::none};
  const HelperCard busy{u"mac.helper.busy"_s, {}, {}, Action::none};
  struct Case {
    State state;
    bool blocked;
    Kind conn;
    std::optional<HelperCard> card;
  };
  // The state decides first. Only a ready daemon can show the block card, and then only if traffic
  // is blocked and the tunnel is neither connected nor reasserting. Unknown and Installing show
  // nothing, even with the block on.
  const Case cases[] = {
      {State::Ready, true, Kind::connected, std::nullopt},
      {State::Ready, true, Kind::reasserting, std::nullopt},
      {State::Ready, true, Kind::disconnected, block},
      {State::Ready, true, Kind::error, block},
      {State::Ready, true, Kind::connecting, block},
      {State::Ready, true, Kind::disconnecting, block},
      {State::Ready, false, Kind::disconnected, std::nullopt},
      // While the daemon is not ready its own card stands in for the block.
      {State::NeedsInstall, true, Kind::disconnected, install},
      {State::NeedsInstall, false, Kind::connected, install},
      {State::Failed, false, Kind::disconnected, failed},
      {State::NotInApplications, true, Kind::disconnected, outside},
      {State::OtherVPN, false, Kind::disconnected, other},
      {State::Busy, true, Kind::error, busy},
      {State::Unknown, true, Kind::disconnected, std::nullopt},
      {State::Installing, true, Kind::disconnected, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " blocked " << c.blocked
                                    << " conn " << static_cast<int>(c.conn));
    EXPECT_EQ(helperNotice(c.state, c.blocked, c.conn), c.card);

    // The model follows the same table as its inputs change.
    World world;
    HelperSetup setup(world.environment());
    // Built before the three setters run, so the card has to follow the changes and can't just be
    // right from the start.
    HelperNoticeModel notice(setup);
    setup.setState(c.state);
    setup.setBlocked(c.blocked);
    notice.setConn(c.conn);
    EXPECT_EQ(notice.card(), c.card);
    EXPECT_EQ(notice.shown(), c.card.has_value());
  }
}

// The block is cleared only by a reply that doesn't report it; a failed exchange says nothing
// about it and leaves it as it was.
TEST(HelperNotice, OpenSendsOnlyTheOpenRequestAndFollowsTheReply) {
  struct Case {
    const char* name;
    Reply reply;
    bool blockedAfter;
  };
  // A missing field counts as not blocked, so the first two rows end alike.
  const Case cases[] = {
      {"no blocked field", replyBlocked(std::nullopt), false},
      {"blocked false", replyBlocked(false), false},
      {"still blocked", replyBlocked(true), true},
      {"failed exchange", std::unexpected(daemonclient::Error{daemonclient::Failure{}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.reply = c.reply;
    HelperSetup setup(world.environment());
    // State and block are set before the notice exists, so it must read them when it is built,
    // without waiting for a change.
    setup.setState(State::Ready);
    setup.setBlocked(true);
    HelperNoticeModel notice(setup);
    ASSERT_EQ(notice.actionKey(), u"win.blocked.open"_s);

    notice.act();
    // True as soon as `act()` returns, because the exchange is suspended until the loop turns.
    // This is what turns the second tap away.
    EXPECT_TRUE(notice.working());
    notice.act();  // a second tap while working does nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice.working(); }, 5000));

    // Two taps, one request. The ASSERT also guards the `front()` calls below.
    ASSERT_EQ(world.requests.size(), 1);
    Request expected;
    expected.v = 1;
    expected.op = u"open"_s;
    // Compares the whole request, so any field set besides the version and the operation would
    // fail here.
    EXPECT_EQ(world.requests.front(), expected);
    EXPECT_EQ(world.timeouts.front(), 5s);
    EXPECT_EQ(setup.blocked(), c.blockedAfter);
    // The card stays, usable again, exactly when the block stays.
    EXPECT_EQ(notice.shown(), c.blockedAfter);
  }
}

TEST(HelperNotice, InstallIgnoresItsErrorAndShowsTheStateItLeaves) {
  World world;  // the daemon never answers with our build, the installer fails
  HelperSetup setup(world.environment());
  setup.setState(State::NeedsInstall);
  HelperNoticeModel notice(setup);
  bool hiddenWhileInstalling = false;
  // Looked at from inside the installer: the state is Installing by then, so the notice hides its
  // card while it still reports itself as working.
  world.duringInstall = [&] { hiddenWhileInstalling = !notice.shown() && notice.working(); };

  notice.act();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notice.working(); }, 5000));
  EXPECT_EQ(world.installerRuns, 1);
  EXPECT_TRUE(hiddenWhileInstalling);
  // The installer's result isn't shown as a separate error. It ends in the Failed state, and the
  // card's new body tells the user.
  EXPECT_EQ(setup.state(), State::Failed);
  EXPECT_EQ(notice.bodyKey(), u"mac.helper.failed"_s);
  EXPECT_EQ(notice.actionKey(), u"mac.helper.install.action"_s);
}

// Unlike the notice, this card has a body in every state: those without a text of their own fall
// back to the install text, but only three states offer a button.
TEST(HelperInstallView, BodyAndButtonByState) {
  struct Case {
    State state;
    const char* body;
    bool button;
  };
  // The button stays during Installing, since it carries the spinner. It is gone where pressing it
  // couldn't help, as outside the applications folder.
  const Case cases[] = {
      {State::NeedsInstall, "mac.helper.install.body", true},
      {State::Installing, "mac.helper.install.body", true},
      {State::Failed, "mac.helper.failed", true},
      {State::NotInApplications, "mac.install.body", false},
      {State::OtherVPN, "mac.helper.other.body", false},
      {State::Unknown, "mac.helper.install.body", false},
      {State::Ready, "mac.helper.install.body", false},
      {State::Busy, "mac.helper.install.body", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    World world;
    HelperSetup setup(world.environment());
    HelperInstallModel card(setup);
    setup.setState(c.state);
    EXPECT_EQ(card.bodyKey(), QString::fromUtf8(c.body));
    EXPECT_EQ(card.offersButton(), c.button);
    // The state is set from outside and this card has started nothing, so an install begun
    // elsewhere must show as loading too.
    EXPECT_EQ(card.loading(), c.state == State::Installing);
  }
}

TEST(HelperInstallView, TheButtonLoadsWhileItsInstallRuns) {
  World world;
  HelperSetup setup(world.environment());
  setup.setState(State::NeedsInstall);
  HelperInstallModel card(setup);
  bool loadingDuringInstall = false;
  // Checked during the installer call, when both the state and the card's own work are in
  // progress.
  world.duringInstall = [&] { loadingDuringInstall = card.loading() && card.working(); };

  card.install();
  // Loading starts with the tap, before the event loop has turned, so the button reacts at once.
  EXPECT_TRUE(card.loading());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !card.working(); }, 5000));
  EXPECT_TRUE(loadingDuringInstall);
  // The spinner must stop after a failure as well; the default `installerResult` is false, so this
  // install doesn't succeed.
  EXPECT_FALSE(card.loading());
  EXPECT_EQ(setup.state(), State::Failed);
  EXPECT_EQ(card.bodyKey(), u"mac.helper.failed"_s);
  // The button remains after the failure, so the user can start another try from the same card.
  EXPECT_TRUE(card.offersButton());
}

}  // namespace
}  // namespace ui
