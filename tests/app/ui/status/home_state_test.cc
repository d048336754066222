// The home status in words: headline, second line, ring texts, the paused look and the
// banner, for each connection state.
#include "ui/status/home_state.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/ui/status/home_fake.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using testing::FakeHomeModel;
using testing::place;
using testing::plan;
using testing::running;
using testing::T;

// Checks how HomeState turns the model's connection, plan, network and choice of server into the
// words, the paused look and the banner of the home screen. It works out its fields from the model
// when it is built, so a test sets up the fake first and builds a new state after each change. One
// table covers how the inputs outrank one another; the tests after it take the second line, the
// language, the announcement and the actions by themselves. Expected texts are mostly keys looked
// up through T(), so a change of wording does not break them.
class HomeStateTest : public testing::HomeTest {};

struct StateCase {
  const char* name;
  // Receives a fake with default values and sets just what makes its case different: by default it
  // is online, disconnected and without an entitlement.
  std::function<void(FakeHomeModel&)> arrange;
  // The kind that the state reports, which can differ from the one set in the model: connected
  // while trying becomes reasserting.
  Conn::Kind conn;
  QString headline;  // keys
  // Absent means that there is no second line, which is not the same as an empty one.
  std::optional<QString> sub;
  QString ringLabel;
  bool paused;
  // The title is enough to tell which banner was picked; what the banners contain is tested where
  // they are built.
  std::optional<QString> problemTitle;
};

TEST_F(HomeStateTest, WordsAndFlagsForEachState) {
  const std::vector<StateCase> cases = {
      {"trying a normal server while connected",
       [](FakeHomeModel& m) {
         m.connValue = Conn::connected();
         // This flag turns the connected state into a reasserting one, both in the reported kind
         // and in the headline.
         m.tryingValue = true;
         // A running city is known, yet the line about the trial must win over it.
         m.resultValue = running(u"nl-ams"_s, u"stealth"_s, u"Amsterdam"_s);
       },
       Conn::Kind::reasserting,
       u"home.status.reasserting"_s,
       u"stealth.tryNormal.trying"_s,
       u"home.ring.a11y.disconnect"_s,
       false,
       {}},
      {"reasserting on its own",
       [](FakeHomeModel& m) { m.connValue = Conn::reasserting(); },
       Conn::Kind::reasserting,
       u"home.status.reasserting"_s,
       u"home.sub.reasserting"_s,
       u"home.ring.a11y.disconnect"_s,
       false,
       {}},
      {"plan expired error", [](FakeHomeModel& m) { m.connValue = Conn::error(u"PLAN_EXPIRED"_s); },
       Conn::Kind::error, u"home.status.disconnected"_s, u"home.sub.paused.plan"_s,
       u"home.ring.a11y.paused"_s, true, u"error.PLAN_EXPIRED.title"_s},
      {"another error, even with a plan that does not serve",
       [](FakeHomeModel& m) {
         m.connValue = Conn::error(u"MACHINE_FULL"_s);
         // When idle, this plan would pause the screen and show its own banner. An error other
         // than PLAN_EXPIRED comes first, so the line invites a retry and the ring still connects.
         m.entitlementValue = plan(u"expired"_s, false);
       },
       Conn::Kind::error, u"home.status.disconnected"_s, u"home.sub.retry"_s,
       u"home.ring.a11y.connect"_s, false, u"error.MACHINE_FULL.title"_s},
      {"idle, status none",
       [](FakeHomeModel& m) { m.entitlementValue = plan(u"none"_s, false); },
       Conn::Kind::disconnected,
       u"home.status.disconnected"_s,
       u"home.sub.disconnected"_s,
       u"home.ring.a11y.connect"_s,
       false,
       {}},
      {"idle, expired", [](FakeHomeModel& m) { m.entitlementValue = plan(u"expired"_s, false); },
       Conn::Kind::disconnected, u"home.status.disconnected"_s, u"home.sub.paused.plan"_s,
       u"home.ring.a11y.paused"_s, true, u"error.PLAN_EXPIRED.title"_s},
      {"idle, active but not serving",
       [](FakeHomeModel& m) { m.entitlementValue = plan(u"active"_s, false); },
       Conn::Kind::disconnected,
       u"home.status.disconnected"_s,
       u"home.sub.paused.plan"_s,
       u"home.ring.a11y.paused"_s,
       true,
       {}},
      {"idle, no entitlement",
       [](FakeHomeModel&) {},
       Conn::Kind::disconnected,
       u"home.status.disconnected"_s,
       u"home.sub.disconnected"_s,
       u"home.ring.a11y.connect"_s,
       false,
       {}},
      {"disconnecting with an expired plan",
       [](FakeHomeModel& m) {
         m.connValue = Conn::disconnecting();
         // Disconnecting does not count as idle, so the plan does not pause the screen, though its
         // banner is already shown.
         m.entitlementValue = plan(u"expired"_s, false);
       },
       Conn::Kind::disconnecting,
       u"home.status.disconnecting"_s,
       {},
       u"home.ring.a11y.connect"_s,
       false,
       u"error.PLAN_EXPIRED.title"_s},
      {"connecting with nothing known",
       [](FakeHomeModel& m) { m.connValue = Conn::connecting(); },
       Conn::Kind::connecting,
       u"home.status.connecting"_s,
       {},
       u"home.ring.a11y.cancel"_s,
       false,
       {}},
      {"connecting with an expired plan is not paused",
       [](FakeHomeModel& m) {
         m.connValue = Conn::connecting();
         // Gives the second line its text; the plan on hold adds its banner without pausing an
         // attempt under way.
         m.tryingStealthValue = true;
         m.entitlementValue = plan(u"on_hold"_s, false);
       },
       Conn::Kind::connecting, u"home.status.connecting"_s, u"serverType.tryingStealth"_s,
       u"home.ring.a11y.cancel"_s, false, u"error.PLAN_EXPIRED.onHold"_s},
      {"offline while idle",
       [](FakeHomeModel& m) {
         // Being offline takes over the banner alone: the second line, the ring and the paused
         // look still follow the expired plan.
         m.onlineValue = false;
         m.entitlementValue = plan(u"expired"_s, false);
       },
       Conn::Kind::disconnected, u"home.status.disconnected"_s, u"home.sub.paused.plan"_s,
       u"home.ring.a11y.paused"_s, true, u"home.offline"_s},
      {"offline while connecting",
       [](FakeHomeModel& m) {
         m.connValue = Conn::connecting();
         // The network banner shows during an attempt too, and the second line stays absent
         // because no city is known.
         m.onlineValue = false;
       },
       Conn::Kind::connecting,
       u"home.status.connecting"_s,
       {},
       u"home.ring.a11y.cancel"_s,
       false,
       u"home.offline"_s},
      {"offline after an error: the error",
       [](FakeHomeModel& m) {
         m.connValue = Conn::error(u"local.SERVER_UNREACHABLE"_s);
         // An error has its own banner, which outranks the one for the lost network.
         m.onlineValue = false;
       },
       Conn::Kind::error, u"home.status.disconnected"_s, u"home.sub.retry"_s,
       u"home.ring.a11y.connect"_s, false, u"error.local.SERVER_UNREACHABLE.title"_s},
      {"offline while connected: the plan banner",
       [](FakeHomeModel& m) {
         m.connValue = Conn::connected();
         // While connected the network banner is held back, so the choice falls through to the
         // plan, whose revoked status has a banner of its own.
         m.onlineValue = false;
         m.entitlementValue = plan(u"revoked"_s, false);
       },
       Conn::Kind::connected,
       u"home.status.connected"_s,
       {},
       u"home.ring.a11y.disconnect"_s,
       false,
       u"error.PLAN_EXPIRED.title"_s},
      {"offline while reasserting: no banner",
       [](FakeHomeModel& m) {
         m.connValue = Conn::reasserting();
         // Held back here as well, and with no entitlement to fall through to, no banner is left.
         m.onlineValue = false;
       },
       Conn::Kind::reasserting,
       u"home.status.reasserting"_s,
       u"home.sub.reasserting"_s,
       u"home.ring.a11y.disconnect"_s,
       false,
       {}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake for each case instead of the fixture's model, so that fields set by one case do
    // not carry over to the next.
    FakeHomeModel m;
    c.arrange(m);
    const HomeState s(m);
    EXPECT_EQ(s.conn.kind(), c.conn);
    EXPECT_EQ(s.headline, T(c.headline));
    // The ring repeats the headline as its value, so the two cannot tell different stories.
    EXPECT_EQ(s.ringValue, s.headline);
    EXPECT_EQ(s.sub, c.sub ? std::optional(T(*c.sub)) : std::nullopt);
    EXPECT_EQ(s.ringLabel, T(c.ringLabel));
    EXPECT_EQ(s.paused, c.paused);
    EXPECT_EQ(s.problem ? std::optional(s.problem->title) : std::nullopt,
              c.problemTitle ? std::optional(T(*c.problemTitle)) : std::nullopt);
  }
}

// The sources are added from the weakest to the strongest and none is taken away, so each check
// also shows that the new one outranks those before it: fastest location, listed selection,
// configuration in hand, stealth attempt.
TEST_F(HomeStateTest, TheConnectingLineNamesWhereTheAttemptIsHeaded) {
  model.connValue = Conn::connecting();
  model.effectiveKindValue = u"stealth"_s;
  // Two kinds with different cities, so that taking the wrong kind would show as Frankfurt.
  model.fastestValue = {{u"normal"_s, place(u"de-fra"_s, u"normal"_s, u"Frankfurt"_s)},
                        {u"stealth"_s, place(u"fi-hel"_s, u"stealth"_s, u"Helsinki"_s)}};
  model.locationsValue = {place(u"nl-ams"_s, u"stealth"_s, u"Amsterdam"_s)};

  // No selection: the fastest location of the kind in force.
  EXPECT_EQ(HomeState(model).sub, u"Helsinki"_s);
  // A selection no longer listed: the same.
  model.selectionValue = core::RowKey{u"gone"_s, u"stealth"_s};
  EXPECT_EQ(HomeState(model).sub, u"Helsinki"_s);
  // A listed selection.
  model.selectionValue = core::RowKey{u"nl-ams"_s, u"stealth"_s};
  EXPECT_EQ(HomeState(model).sub, u"Amsterdam"_s);
  // A configuration already in hand names its own city.
  model.resultValue = running(u"se-sto"_s, u"stealth"_s, u"Stockholm"_s);
  EXPECT_EQ(HomeState(model).sub, u"Stockholm"_s);
  // A stealth attempt after a failed normal one says so above all.
  model.tryingStealthValue = true;
  EXPECT_EQ(HomeState(model).sub, T(u"serverType.tryingStealth"_s));
}

TEST_F(HomeStateTest, TheConnectedLineGainsTheProtocolInAnIsolate) {
  model.connValue = Conn::connected();
  // Connected but with no configuration yet: there is no city to name, so the line is absent.
  EXPECT_FALSE(HomeState(model).sub);

  model.resultValue = running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s);
  EXPECT_EQ(HomeState(model).sub, u"Amsterdam"_s);

  model.upProtocolValue = u"wireguard"_s;
  // U+2066 opens a left-to-right isolate and U+2069 closes it, which keeps the protocol name from
  // disturbing the order of the words around it in a right-to-left language.
  const QString protocol = QChar(0x2066) + T(u"protocol.wireguard"_s) + QChar(0x2069);
  EXPECT_EQ(HomeState(model).sub, core::L(u"home.sub.location"_s, {{u"city"_s, u"Amsterdam"_s},
                                                                   {u"protocol"_s, protocol}}));
  // The comparison above would also hold if the text had no place for the protocol, so this makes
  // sure that it really appears.
  EXPECT_TRUE(HomeState(model).sub->contains(protocol));

  // After a move away from a busy server, the move is what the line tells.
  model.busyMovedFromValue = u"Paris"_s;
  // The protocol is still set but no longer shown; the line now tells the old city and the new
  // one.
  EXPECT_EQ(HomeState(model).sub, core::L(u"serverType.busyMoved"_s,
                                          {{u"old"_s, u"Paris"_s}, {u"city"_s, u"Amsterdam"_s}}));
  // Without a configuration there is no city to move to: no line.
  model.resultValue.reset();
  EXPECT_FALSE(HomeState(model).sub);
}

TEST_F(HomeStateTest, ACityWithoutTheLanguageOrEnglishIsEmptyNotAbsent) {
  model.connValue = Conn::connected();
  model.resultValue = running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s);
  model.resultValue->city = core::LocalizedText{{u"de"_s, u"Amsterdam (de)"_s}};
  // An absent line does not compare equal to an empty string, so this tells the two apart.
  EXPECT_EQ(HomeState(model).sub, QString());

  model.connValue = Conn::connecting();
  model.resultValue.reset();
  model.locationsValue = {place(u"nl-ams"_s, u"normal"_s, {})};
  // The same rule along the other path, where the city comes from a listed selection instead of
  // the running configuration.
  model.locationsValue[0].city = core::LocalizedText{{u"de"_s, u"Amsterdam (de)"_s}};
  model.selectionValue = core::RowKey{u"nl-ams"_s, u"normal"_s};
  EXPECT_EQ(HomeState(model).sub, QString());
}

TEST_F(HomeStateTest, TheStateFollowsTheLanguage) {
  model.connValue = Conn::connected();
  model.resultValue = running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s);
  model.resultValue->city.texts.insert(u"fa"_s, u"آمستردام"_s);
  model.upProtocolValue = u"wireguard"_s;
  // Set before the state is built, since the texts are looked up at that moment.
  core::L10n::shared().setLang(u"fa"_s);
  const HomeState s(model);
  EXPECT_EQ(s.headline, T(u"home.status.connected"_s));
  // The check above looks up both sides in the same way, so it would pass even if the English text
  // came back. This one shows that the headline really changed.
  EXPECT_NE(s.headline, core::L10n::shared().entry(u"home.status.connected"_s, u"en"_s));
  ASSERT_TRUE(s.sub);
  // Looks for the city inside the line, because the protocol is in it too.
  EXPECT_TRUE(s.sub->contains(u"آمستردام"_s));
}

TEST_F(HomeStateTest, TheAnnouncementAddsTheProblemTitle) {
  // Without a problem the announcement is the headline alone, with no trailing comma.
  EXPECT_EQ(HomeState(model).announcement(), T(u"home.status.disconnected"_s));
  model.connValue = Conn::error(u"local.SERVER_UNREACHABLE"_s);
  EXPECT_EQ(HomeState(model).announcement(), T(u"home.status.disconnected"_s) + u", "_s +
                                                 T(u"error.local.SERVER_UNREACHABLE.title"_s));
}

TEST_F(HomeStateTest, BuildingTheStateAsksNothingOfTheModel) {
  model.connValue = Conn::error(u"MACHINE_FULL"_s);
  model.offerValue = model::ConnectOffer::connectStealth({u"nl-ams"_s, u"stealth"_s});
  const HomeState s(model);
  // Building must only read, since each change in the model may build another state; a call made
  // here would be repeated with it.
  EXPECT_TRUE(model.calls.isEmpty());
  ASSERT_TRUE(s.problem && s.problem->primary);
  s.problem->primary->run();
  // The offer is taken when the button runs and not before: with an offer at hand, the button of a
  // full server logs takeOffer instead of a retry.
  EXPECT_EQ(model.calls, QStringList{u"takeOffer"_s});
}

}  // namespace
}  // namespace ui
