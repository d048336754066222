// The menu commands over fake models and a fake host: when each may run, what Connect and
// Find do with the main window in or out of view, and the order of Refresh's calls.
#include "ui/window/app_commands.h"

#include <optional>

#include <gtest/gtest.h>

#include <QStringList>

#include "app/ui/status/home_fake.h"
#include "app/ui/window/commands_fake.h"
#include "ui/status/home_state.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::Stage;
using model::UpdateState;
using testing::FakeCommands;
using testing::FakeHomeModel;
using testing::FakeHost;

// The home model, the commands' model and the host all write to home.calls, so comparing that one
// list checks both which calls a command made and their order across the three.
class AppCommandsTest : public testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // AppCommands gets its two models here and its route to the host through `actions`; the last
    // test shows the same class with none of this set.
    commands.setPort(&fake, &home);
    actions.setHost(&host);
    commands.setCommands(&actions);
  }

  // Sets the reads and lets the commands read them again.
  void arrange(Stage stage, Conn conn, UpdateState update) {
    fake.stageValue = stage;
    home.connValue = std::move(conn);
    fake.updateValue = update;
    // The fakes' stage and update are plain fields whose assignment signals nothing, so without
    // this call the commands would keep the state they read before.
    commands.reread();
  }

  FakeHomeModel home;
  // `fake` and `host` keep a reference to home.calls, so `home` must be declared before them.
  // `commands` comes last and is destroyed first, while the objects it was given still exist.
  FakeCommands fake{home.calls};
  FakeHost host{home.calls};
  Commands actions;
  AppCommands commands;
};

TEST_F(AppCommandsTest, EnablingFollowsStageConnectionPlanAndUpdate) {
  // The error code matters: this one turns Connect off, while the empty code in the "any failure"
  // row leaves it on.
  const Conn expired = Conn::error(u"PLAN_EXPIRED"_s);
  struct Case {
    const char* name;
    Stage stage;
    Conn conn;
    UpdateState update;
    bool atHome;
    bool connect;
  };
  // `atHome` follows the stage alone, whereas `connect` also needs the connection and update to
  // allow it. Stage::home with osTooOld gives true and false, even though the connection is up.
  const Case cases[] = {
      {"home, off", Stage::home, Conn::disconnected(), UpdateState::none, true, true},
      {"home, connected", Stage::home, Conn::connected(), UpdateState::none, true, true},
      {"home, connecting", Stage::home, Conn::connecting(), UpdateState::available, true, true},
      {"home, any failure", Stage::home, Conn::error(u""_s), UpdateState::none, true, true},
      {"disconnecting", Stage::home, Conn::disconnecting(), UpdateState::none, true, false},
      {"paused by the plan", Stage::home, expired, UpdateState::none, true, false},
      {"update required", Stage::home, Conn::disconnected(), UpdateState::required, true, false},
      {"system too old", Stage::home, Conn::connected(), UpdateState::osTooOld, true, false},
      {"signing in", Stage::signIn, Conn::disconnected(), UpdateState::none, false, false},
      {"onboarding", Stage::onboarding, Conn::disconnected(), UpdateState::none, false, false},
      {"blocked", Stage::blocked, Conn::connected(), UpdateState::none, false, false},
      {"deleted", Stage::deleted, Conn::disconnected(), UpdateState::none, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrange(c.stage, c.conn, c.update);
    EXPECT_EQ(commands.atHome(), c.atHome);
    EXPECT_EQ(commands.connectEnabled(), c.connect);
    // The title is the ring's: what a tap would do now.
    EXPECT_EQ(commands.connectTitle(), HomeState(home).ringLabel);
  }
}

TEST_F(AppCommandsTest, DisabledCommandsDoNothing) {
  arrange(Stage::signIn, Conn::disconnected(), UpdateState::none);
  commands.find();
  commands.connectOrDisconnect();
  commands.refresh();
  // The stage no longer stands in the way here, so only the disconnecting state can stop Connect.
  // The log is not cleared in between, and the check below covers both arrangements.
  arrange(Stage::home, Conn::disconnecting(), UpdateState::none);
  commands.connectOrDisconnect();
  EXPECT_TRUE(home.calls.isEmpty()) << home.calls.join(u", ").toStdString();
  // The others run at every stage.
  arrange(Stage::signIn, Conn::disconnected(), UpdateState::none);
  commands.about();
  commands.settings();
  commands.contactSupport();
  commands.quit();
  // openSupport is logged by the model's fake and the other three by the host's, so equality also
  // shows that each command made exactly one call.
  EXPECT_EQ(home.calls,
            (QStringList{u"showAbout"_s, u"openSettings"_s, u"openSupport"_s, u"quit"_s}));
}

TEST_F(AppCommandsTest, ConnectRevealsOnlyToStartAConnectionOutOfView) {
  struct Case {
    const char* name;
    Conn conn;
    bool visible;
    QStringList calls;
  };
  const QStringList tap{u"tapRing"_s};
  const QStringList revealThenTap{u"reveal"_s, u"tapRing"_s};
  // Both conditions are needed for a reveal: disconnected with the window hidden gives reveal,
  // then tapRing, but disconnected with it visible gives tapRing alone.
  const Case cases[] = {
      {"connected, main closed: disconnects in place", Conn::connected(), false, tap},
      {"connecting, main closed", Conn::connecting(), false, tap},
      {"reasserting, main closed", Conn::reasserting(), false, tap},
      {"off, main closed", Conn::disconnected(), false, revealThenTap},
      {"failed, main closed", Conn::error(u"SERVER_UNREACHABLE"_s), false, revealThenTap},
      {"off, main in view", Conn::disconnected(), true, tap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so calls left from the previous case would break the exact
    // comparison.
    home.calls.clear();
    host.visible = c.visible;
    arrange(Stage::home, c.conn, UpdateState::none);
    commands.connectOrDisconnect();
    EXPECT_EQ(home.calls, c.calls);
  }
}

TEST_F(AppCommandsTest, FindRevealsThenAsksForTheSearch) {
  // Unlike Connect, Find reveals even when the main window is already visible, and a required
  // update does not stop it.
  host.visible = true;
  arrange(Stage::home, Conn::connected(), UpdateState::required);
  commands.find();
  EXPECT_EQ(home.calls, (QStringList{u"reveal"_s, u"setShowPicker true"_s}));
}

TEST_F(AppCommandsTest, RefreshAwaitsEachCallInTurn) {
  // Refresh stays available while an update is required.
  arrange(Stage::home, Conn::disconnected(), UpdateState::required);
  commands.refresh();
  // Started as a task of the model's, not inside the command.
  EXPECT_EQ(home.calls, QStringList{u"later"_s});
  ASSERT_EQ(home.pending.size(), 1U);
  // `pending` holds functions that make the task. A QCoro task starts at once, so this call runs
  // it up to the wait inside loadLocations.
  auto task = home.pending.front()();
  EXPECT_EQ(home.calls,
            (QStringList{u"later"_s, u"refreshEntitlement true"_s, u"loadLocations true"_s}));
  // A signal is not remembered: it must come after the task has begun waiting, and before waitFor,
  // which would otherwise never return.
  Q_EMIT fake.released();
  QCoro::waitFor(std::move(task));
  // probeLatency after "locations loaded" proves that Refresh awaited the fetch rather than merely
  // starting it.
  EXPECT_EQ(home.calls,
            (QStringList{u"later"_s, u"refreshEntitlement true"_s, u"loadLocations true"_s,
                         u"locations loaded"_s, u"probeLatency"_s}));
}

TEST_F(AppCommandsTest, WithoutModelsNothingIsEnabled) {
  // The calls below have no expectations of their own; the test passes if they return without
  // needing a model or host.
  AppCommands bare;
  EXPECT_FALSE(bare.atHome());
  EXPECT_FALSE(bare.connectEnabled());
  bare.find();
  bare.connectOrDisconnect();
  bare.refresh();
  bare.contactSupport();
}

TEST_F(AppCommandsTest, TheVersionLineNamesVersionAndBuild) {
  // Kept left to right inside the sentence, in Arabic too.
  core::L10n::shared().setLang(u"ar"_s);
  const QString line = commands.versionText();
  // U+2066 opens a left-to-right isolate and U+2069 closes it, which keeps the surrounding
  // right-to-left text from reordering the version's parts.
  EXPECT_TRUE(line.contains(u"\u2066"_s)) << line.toStdString();
  EXPECT_TRUE(line.contains(u"\u2069"_s));
  EXPECT_FALSE(line.contains(u"{version}"_s));
}

}  // namespace
}  // namespace ui
