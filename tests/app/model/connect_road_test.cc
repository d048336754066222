// The connect road from a tap to a running start, against a scripted service, tunnel and
// clock: the ring, numbered attempts, the automatic plan, the device and the daemon, the
// credentials with their resends, the kept answer, the still-trying hint and the give-up,
// stored answers without the service, the offer, the selection and the disconnect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/vault_keys.h"
#include "shared/auto_mode.h"
#include "shared/config_store.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using api::fake::Call;
using testing::bodyOf;
using testing::ModelBench;
using testing::okAnswer;
using testing::refused;
using testing::rowKey;
using testing::servingEntitlement;
using testing::someUser;
using testing::spinFor;
using testing::spinUntil;

// answer() and connects() compare a call's path with these by equality, so a path that changes in
// the model has to change here too; otherwise the request falls through to noAnswer() and the test
// sees an unreachable service.
const QString kConnect = u"/v1/connect"_s;
const QString kEntitlement = u"/v1/me/entitlement"_s;
const QString kDevices = u"/v1/me/devices"_s;
const QString kNetwork = u"other|none"_s;  // no interface reported, no network named

// The service's answer for a location and kind, laid out as no encoder would, so that
// a copy made through a decoder would show.
QByteArray answerBody(const QString& id, const QString& kind) {
  // The same arguments give the same bytes, so a test gets the value it expects in the vault by
  // calling this again with the id and kind the service answered for.
  return u"{ \"machineId\":\"m-1\",  \"locationId\": \"%1\", \"kind\":\"%2\", "
         u"\"countryCode\":\"NL\","
         "\"city\":{\"en\":\"Amsterdam\"},\"issuedAt\":\"2026-12-01T10:00:00Z\",\n"
         "  \"wireguard\":{\"address\":\"10.66.0.7/32\"} }"_s.arg(id, kind)
             .toUtf8();
}

// With these features the server type "auto" is in force and a tap gets a plan. A plain
// servingEntitlement() gets none, even with "auto" stored, as the later test on planning shows.
core::Entitlement autoEntitlement() {
  core::Entitlement e = servingEntitlement();
  e.features = core::Features{true};
  return e;
}

// An entry for the network the bench reports, used last when it began. The fields that move a plan
// (nextNormalTry, movedToNormalAt, pinnedUntil) stay unset, so a test sets just the one it is
// about.
shared::AutoEntry entry(const char* kind, const QDateTime& since) {
  shared::AutoEntry e;
  e.network = kNetwork;
  e.kind = QString::fromUtf8(kind);
  e.since = since;
  e.usedAt = since;
  return e;
}

// Attempts run on the event loop, so a test taps, spins until something observable has happened,
// and only then checks. The bench outlives the models made from it: its defaults, vault, request
// list and counters carry over from one table row to the next, which is why the loops below clear
// whatever their checks count or read.
class ConnectRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
    // The lambda goes through the fixture and reads onConnect, entitlementAnswer and onRegister at
    // the moment of each call, so a test may replace them after SetUp, and even between two taps
    // of one model.
    bench.service.answer = [this](const Call& call) { return answer(call); };
  }

  core::Defaults& d() { return *bench.defaults; }

  // A signed-in, serving model with a registered device, a ready daemon and the
  // locations `places`.
  std::unique_ptr<AppModel> model(
      std::optional<core::Entitlement> entitlement = servingEntitlement(),
      QList<core::Location> places = testing::locations({{"nl-ams", "normal", 0.2},
                                                         {"de-fra", "normal", 0.6},
                                                         {"nl-ams", "stealth", 0.3},
                                                         {"tr-ist", "stealth", 0.1}})) {
    // The device id is put back on each call, so a test that empties the vault first still gets
    // "dev-1" and no registration. At the end only bench.calls is cleared; connects() reads
    // bench.service.calls, so a test that counts requests over several models clears that list
    // itself.
    bench.vault.set(vault::kDeviceId, QByteArray("dev-1"));
    bench.tunnel->ready = true;
    auto m = bench.make();
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setUser(someUser());
    m->setEntitlement(std::move(entitlement));
    m->setEntitlementAt(bench.now);
    m->setLocations(std::move(places));
    bench.calls.clear();
    return m;
  }

  // The service: connect requests by `onConnect` (by default the credentials of the
  // row asked for), the entitlement by `entitlementAnswer`, registrations by
  // `onRegister`; nothing else answers.
  shared::Result answer(const Call& call) {
    // An unset handler falls through to noAnswer(), so leaving entitlementAnswer empty is how a
    // test makes the entitlement fetch fail. Registration is matched on POST as well as the path,
    // so another method on the devices path gets no answer.
    if (call.path == kConnect) return onConnect(call);
    if (call.path == kEntitlement && entitlementAnswer) return okAnswer(*entitlementAnswer);
    if (call.path == kDevices && call.method == "POST" && onRegister) return onRegister(call);
    return api::fake::noAnswer();
  }
  std::function<shared::Result(const Call&)> onConnect = [](const Call& call) {
    const QJsonObject body = bodyOf(call);
    return api::fake::answer(
        200, answerBody(body.value(u"locationId"_s).toString(), body.value(u"kind"_s).toString()));
  };
  std::optional<core::Entitlement> entitlementAnswer;
  std::function<shared::Result(const Call&)> onRegister;

  // The connect requests sent, each as its body.
  [[nodiscard]] QList<QJsonObject> connects() const {
    // Built anew from the service's whole call list, in the order of sending, so it also holds the
    // requests of earlier models until that list is cleared.
    QList<QJsonObject> out;
    for (const Call& c : bench.service.calls) {
      if (c.path == kConnect) out.push_back(bodyOf(c));
    }
    return out;
  }

  // Runs until the model's attempt is no longer connecting, or the tunnel has a start.
  static bool settles(AppModel& m, ModelBench& bench) {
    // Either condition ends the wait, so a test still has to check which one it was. A start left
    // from an earlier tap makes this return at once, before the new attempt has done anything;
    // clear bench.tunnel->starts before tapping again.
    return spinUntil(
        [&] { return !m.conn().is(Conn::Kind::connecting) || !bench.tunnel->starts.isEmpty(); });
  }

  // Keeps every started tunnel coming up at its first pause.
  void startsComeUp(AppModel& m) {
    // Whichever pause comes first while the model is connecting counts as the tunnel coming up.
    // The hook holds the model by reference and stays on the bench, so the next model that sleeps
    // needs a hook of its own.
    bench.onSleep = [&m] {
      if (m.conn().is(Conn::Kind::connecting)) m.setConn(Conn::connected());
    };
  }

  ModelBench bench;
};

// ---- The ring ----

TEST_F(ConnectRoadTest, TheRingConnectsDisconnectsAndKeepsStillWhileDisconnecting) {
  const auto m = model();
  startsComeUp(*m);
  m->tapRing();
  EXPECT_EQ(m->conn(), Conn::connecting());
  ASSERT_TRUE(spinUntil([&] { return m->conn() == Conn::connected(); }));
  ASSERT_EQ(bench.tunnel->starts.size(), 1);

  // The fake tunnel does not change its state by itself. With it connected, the tap has to call
  // stop(), and since nothing reports the stop as finished, the model stays disconnecting long
  // enough for the third tap.
  bench.tunnel->state = core::TunnelStatus::connected;
  m->tapRing();
  EXPECT_EQ(m->conn(), Conn::disconnecting());
  EXPECT_EQ(bench.tunnel->stops, 1);

  // Read after the disconnect, which raises the number itself. An equal number after the third tap
  // shows that it neither opened an attempt nor ended one.
  const int attempt = ::model::testing::ledger(*m).attempt;
  m->tapRing();
  spinFor(20ms);
  EXPECT_EQ(m->conn(), Conn::disconnecting());
  EXPECT_EQ(::model::testing::ledger(*m).attempt, attempt);
  EXPECT_EQ(bench.tunnel->stops, 1);
  EXPECT_EQ(bench.tunnel->starts.size(), 1);
}

TEST_F(ConnectRoadTest, ASecondQuickTapDisconnectsAndTheFirstAttemptDoesNothingMore) {
  const auto m = model();
  m->tapRing();
  m->tapRing();  // before the attempt's first turn
  EXPECT_EQ(m->conn(), Conn::disconnected());
  // Nothing observable marks an attempt that does nothing, so the test gives the loop a fixed time
  // in which the first attempt's pending turn would have sent its request.
  spinFor(30ms);
  EXPECT_TRUE(connects().isEmpty());
  EXPECT_TRUE(bench.tunnel->starts.isEmpty());
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_EQ(bench.tunnel->disarms, 1);  // the tunnel was down: only the rule goes
}

TEST_F(ConnectRoadTest, OfflineTheRingOnlySaysSo) {
  // The second state shows that an error already on screen stays there: an offline tap puts up the
  // toast but neither clears the error nor begins an attempt.
  for (const Conn& from : {Conn::disconnected(), Conn::error(u"PLAN_EXPIRED"_s)}) {
    const auto m = model();
    m->setConn(from);
    m->setOnline(false);
    const int attempt = ::model::testing::ledger(*m).attempt;
    m->tapRing();
    EXPECT_EQ(m->toast(), core::L(u"home.offline"_s));
    EXPECT_EQ(m->conn(), from);
    EXPECT_EQ(::model::testing::ledger(*m).attempt, attempt);
    spinFor(10ms);
    EXPECT_TRUE(bench.service.calls.isEmpty());
  }
}

// ---- The entitlement ----

TEST_F(ConnectRoadTest, WithoutAServingPlanTheAttemptEndsBeforeAskingForCredentials) {
  core::Entitlement none = servingEntitlement(false);
  none.status = u"none"_s;
  core::Entitlement expired = servingEntitlement(false);
  expired.status = u"expired"_s;
  // Stored is what the model knows at the tap, fetched what the service would say if asked. Having
  // no plan at all ends quietly as disconnected, whether stored or just fetched; an ended plan is
  // an error, and so is a fetch without an answer, since then nothing is known about the plan.
  const struct {
    const char* name;
    std::optional<core::Entitlement> stored;
    std::optional<core::Entitlement> fetched;
    Conn outcome;
  } cases[] = {
      {"none known, none fetched", std::nullopt, std::nullopt,
       Conn::error(u"local.API_UNREACHABLE"_s)},
      {"none known, fetched without a plan", std::nullopt, none, Conn::disconnected()},
      {"no plan", none, std::nullopt, Conn::disconnected()},
      {"an ended plan", expired, std::nullopt, Conn::error(u"PLAN_EXPIRED"_s)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The check on the entitlement count below must see this row's requests only; a fetch made for
    // an earlier row would make it wrong for the rows with a stored entitlement.
    bench.service.calls.clear();
    entitlementAnswer = c.fetched;
    const auto m = model(c.stored);
    m->connectTo(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !m->conn().is(Conn::Kind::connecting); }));
    EXPECT_EQ(m->conn(), c.outcome);
    // The fetch is made exactly when nothing is stored. A stored entitlement decides alone, even
    // when it does not serve.
    EXPECT_EQ(bench.service.count(kEntitlement) > 0, !c.stored);
    EXPECT_TRUE(connects().isEmpty());
  }
}

// ---- The automatic plan ----

TEST_F(ConnectRoadTest, TheAutomaticPlanFollowsTheNetworksMemory) {
  const QDateTime now = bench.now;
  using Kind = shared::AutoPlan::Kind;
  const auto usableNormal = testing::locations(
      {{"nl-ams", "normal", 0.2}, {"nl-ams", "stealth", 0.3}, {"tr-ist", "stealth", 0.1}});
  // Two ways for a normal row not to be usable: the first has its fourth value false, the second
  // its last value true, which is the locked row of the twin test below. With both out, a plan
  // that would begin with normal has nothing to begin on.
  const auto noUsableNormal = testing::locations({{"nl-ams", "normal", 0.2, false},
                                                  {"de-fra", "normal", 0.1, true, false, true},
                                                  {"nl-ams", "stealth", 0.3}});
  // Remembered and stealthUntil go to separate keys: the first is an entry for this one network,
  // the second a date with no network attached. The plan is what the tap must hold after its first
  // request.
  struct Case {
    const char* name;
    std::optional<shared::AutoEntry> remembered;
    std::optional<QDateTime> stealthUntil;
    bool switchBack;
    QList<core::Location> places;
    shared::AutoPlan plan;
  };
  // All stealth entries are ten days old, so only the one field set on each copy tells them apart.
  // A next try one second in the past gives normalFirst; one 60 seconds ahead keeps stealth.
  auto stealthEntry = entry("stealth", now.addDays(-10));
  auto pastTry = stealthEntry;
  pastTry.nextNormalTry = now.addSecs(-1);
  auto aheadTry = stealthEntry;
  aheadTry.nextNormalTry = now.addSecs(60);
  auto movedHourAgo = stealthEntry;
  // The move to normal blocks another try for a day: 3,600 seconds after it the plan is still
  // stealth, and at exactly 86,400 seconds it is normalFirst, so the end of the day counts as
  // passed.
  movedHourAgo.movedToNormalAt = now.addSecs(-3'600);
  auto movedDayAgo = stealthEntry;
  movedDayAgo.movedToNormalAt = now.addSecs(-86'400);
  auto pinnedStealth = stealthEntry;
  pinnedStealth.pinnedUntil = now.addDays(1);
  auto normalEntry = entry("normal", now.addDays(-10));
  // The pin changes the argument of the plan, not its kind: an unpinned normal entry gives
  // normal(true), a pinned one normal(false), the same plan that used-up stealth gets below,
  // without a fallback.
  auto pinnedNormal = normalEntry;
  pinnedNormal.pinnedUntil = shared::distantFuture();
  // In the rows without an entry, a stealth date three days ahead gives normalFirst only if
  // switching back is on and a normal location is usable; with either missing it is stealth. A
  // date equal to now has already ended, and the plan is normal(true) as if nothing were
  // remembered.
  const Case cases[] = {
      {"stealth, next try passed", pastTry, std::nullopt, true, usableNormal,
       shared::AutoPlan::normalFirst()},
      {"stealth, next try ahead", aheadTry, std::nullopt, true, usableNormal,
       shared::AutoPlan::stealth()},
      {"stealth, moved an hour ago", movedHourAgo, std::nullopt, true, usableNormal,
       shared::AutoPlan::stealth()},
      {"stealth, moved a day ago", movedDayAgo, std::nullopt, true, usableNormal,
       shared::AutoPlan::normalFirst()},
      {"stealth, pinned", pinnedStealth, std::nullopt, true, usableNormal,
       shared::AutoPlan::stealth()},
      {"no entry, stealth remembered", std::nullopt, now.addDays(3), true, usableNormal,
       shared::AutoPlan::normalFirst()},
      {"no entry, stealth remembered, no switching back", std::nullopt, now.addDays(3), false,
       usableNormal, shared::AutoPlan::stealth()},
      {"no entry, stealth remembered, no usable normal", std::nullopt, now.addDays(3), true,
       noUsableNormal, shared::AutoPlan::stealth()},
      {"no entry, remembered stealth ended", std::nullopt, now, true, usableNormal,
       shared::AutoPlan::normal(true)},
      {"normal", normalEntry, std::nullopt, true, usableNormal, shared::AutoPlan::normal(true)},
      {"normal, pinned", pinnedNormal, std::nullopt, true, usableNormal,
       shared::AutoPlan::normal(false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The keys are written only for rows that have a value, so without this a row with no entry
    // would find the entry of the row before and be planned from it.
    for (const QString& k : d().keys()) d().remove(k);
    bench.service.calls.clear();
    bench.tunnel->starts.clear();
    if (c.remembered) {
      d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{*c.remembered});
    }
    if (c.stealthUntil) d().set(core::keys::serverTypeStealthUntil, *c.stealthUntil);
    d().set(core::keys::serverTypeSwitchBack, c.switchBack);
    const auto m = model(autoEntitlement(), c.places);
    startsComeUp(*m);
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    const AppModel::Tap& tap = ::model::testing::ledger(*m).tap;
    EXPECT_EQ(tap.plan, c.plan);
    EXPECT_EQ(tap.network, kNetwork);
    // Only normalFirst marks the tap automatic and gives it a cut, 13.0; plain normal and stealth
    // plans carry neither. A change that set the cut for each plan would fail here on the other
    // rows.
    const bool normalFirst = c.plan.kind() == Kind::normalFirst;
    EXPECT_EQ(tap.automatic, normalFirst);
    EXPECT_EQ(tap.cut, normalFirst ? std::optional(13.0) : std::nullopt);
    ASSERT_EQ(connects().size(), 1);
    // The kind sent to the service and the kind noted for the attempt both come from the plan, so
    // the two cannot drift apart without failing one of these checks.
    EXPECT_EQ(connects()[0].value(u"kind"_s).toString(), c.plan.serverKind());
    EXPECT_EQ(::model::testing::ledger(*m).attemptKind, c.plan.serverKind());
  }
}

TEST_F(ConnectRoadTest, UsedUpStealthPlansNormalWithoutFallback) {
  auto e = autoEntitlement();
  // The remembered stealth entry is only a day old and would otherwise lead to stealth. The
  // exhausted allowance, whose cycle still has five days to run, overrides it, and the plan is
  // normal(false) because there is no stealth left to fall back on.
  e.stealth.exhausted = true;
  e.cycleEnd = bench.now.addDays(5);
  d().setCodable(core::keys::serverTypeNetworks,
                 QList<shared::AutoEntry>{entry("stealth", bench.now.addDays(-1))});
  const auto m = model(e);
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settles(*m, bench));
  EXPECT_EQ(::model::testing::ledger(*m).tap.plan, shared::AutoPlan::normal(false));
  EXPECT_EQ(connects().value(0).value(u"kind"_s).toString(), u"normal"_s);
}

TEST_F(ConnectRoadTest, OnlyTheTapsFirstRequestPlansAndOnlyWithTheAutomaticType) {
  d().setCodable(core::keys::serverTypeNetworks,
                 QList<shared::AutoEntry>{entry("stealth", bench.now.addDays(-1))});
  {
    // The stealth entry stored above stays in the defaults for the whole test, so in the later
    // cases a missing plan comes from the server type or the features, not from a lack of memory.
    const auto m = model(autoEntitlement());
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    ASSERT_EQ(::model::testing::ledger(*m).tap.calls, 1);
    // A retry within the tap keeps its plan and plans nothing.
    ::model::testing::ledger(*m).tap.plan = shared::AutoPlan::normal(true);
    // The first attempt has a start on record and is still connecting. Without this, settles()
    // would return at once and the checks on the second request would run too early.
    bench.tunnel->starts.clear();
    // go() is a further request within the same tap, where connectTo() would open a new one: calls
    // rises from 1 to 2. The plan was overwritten with normal(true) above and yet the request asks
    // for stealth, so the kind is not worked out from the plan again.
    m->go(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    EXPECT_EQ(::model::testing::ledger(*m).tap.plan, shared::AutoPlan::normal(true));
    EXPECT_EQ(::model::testing::ledger(*m).tap.calls, 2);
    EXPECT_EQ(connects().value(1).value(u"kind"_s).toString(), u"stealth"_s);  // the kind in force
  }
  // One condition is missing in each pair: a fixed type although automatic is offered, then the
  // automatic type although the entitlement does not offer it. Both have to hold for a tap to be
  // planned.
  for (const auto& [serverType, autoOffered] : {std::pair{"stealth", true}, {"auto", false}}) {
    SCOPED_TRACE(serverType);
    d().setText(u"serverType"_s, QString::fromUtf8(serverType));
    bench.tunnel->starts.clear();
    const auto m = model(autoOffered ? autoEntitlement() : servingEntitlement());
    // A start that came up: a failed one would carry the tap on to another server.
    startsComeUp(*m);
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    ASSERT_EQ(bench.tunnel->starts.size(), 1);
    EXPECT_FALSE(::model::testing::ledger(*m).tap.plan);
  }
}

TEST_F(ConnectRoadTest, AStealthSelectionOnANormalPlanTakesItsNormalTwinWhenUsable) {
  // The twin is the row with the same id in the other kind. Fastest tells whether the model picked
  // the target itself or followed the user's selection.
  struct Case {
    const char* name;
    QList<core::Location> places;
    core::RowKey target;
    bool fastest;
  };
  // The usable twin wins at 0.9 although Frankfurt has 0.1, because the selected place counts for
  // more than speed, and the target is not marked as fastest. When the twin is locked or not
  // listed, the target is the fastest normal row, de-fra, and is marked so.
  const Case cases[] = {
      {"usable twin",
       testing::locations(
           {{"de-fra", "normal", 0.1}, {"nl-ams", "normal", 0.9}, {"nl-ams", "stealth"}}),
       rowKey("nl-ams", "normal"), false},
      {"locked twin",
       testing::locations({{"de-fra", "normal", 0.1},
                           {"nl-ams", "normal", 0.9, true, false, true},
                           {"nl-ams", "stealth"}}),
       rowKey("de-fra", "normal"), true},
      {"no twin", testing::locations({{"de-fra", "normal", 0.1}, {"nl-ams", "stealth"}}),
       rowKey("de-fra", "normal"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& k : d().keys()) d().remove(k);
    bench.tunnel->starts.clear();
    // Remembered stealth whose next normal try has passed: normal first.
    auto remembered = entry("stealth", bench.now.addDays(-3));
    remembered.nextNormalTry = bench.now.addDays(-1);
    d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{remembered});
    const auto m = model(autoEntitlement(), c.places);
    m->setSelections({{u"stealth"_s, rowKey("nl-ams", "stealth")}});
    startsComeUp(*m);
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    EXPECT_EQ(m->target(), c.target);
    EXPECT_EQ(m->targetIsFastest(), c.fastest);
  }
}

// ---- Location, device and daemon ----

TEST_F(ConnectRoadTest, TheRowTheSelectionOrTheFastestDecideTheTarget) {
  const auto m = model();
  m->setSelections({{u"normal"_s, rowKey("de-fra", "normal")}});
  // The lowest value is the fastest: nl-ams at 0.2 for normal, tr-ist at 0.1 for stealth. The
  // selection, de-fra at 0.6, counts only when no row is given. An unlisted row falls back to the
  // fastest of its own kind, and an empty id asks for the fastest outright, past the selection.
  const struct {
    const char* name;
    std::optional<core::RowKey> row;
    core::RowKey target;
    bool fastest;
  } cases[] = {
      {"the selection", std::nullopt, rowKey("de-fra", "normal"), false},
      {"a row", rowKey("nl-ams", "stealth"), rowKey("nl-ams", "stealth"), false},
      {"a row no longer listed", rowKey("xx-gone", "stealth"), rowKey("tr-ist", "stealth"), true},
      {"the fastest of a kind", rowKey("", "normal"), rowKey("nl-ams", "normal"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One model serves all the rows without a disconnect between them, so the last row's start is
    // still on record and has to go before settles() can wait for this one.
    bench.tunnel->starts.clear();
    m->connectTo(c.row);
    ASSERT_TRUE(settles(*m, bench));
    EXPECT_EQ(m->target(), c.target);
    EXPECT_EQ(m->targetIsFastest(), c.fastest);
    ASSERT_EQ(bench.tunnel->starts.size(), 1);
    EXPECT_EQ(bench.tunnel->starts[0].configRef,
              u"connect-%1-%2"_s.arg(c.target.id, c.target.kind));
  }
}

TEST_F(ConnectRoadTest, NoLocationOfTheKindIsABusyServer) {
  // The kind in force is normal and the only location listed is stealth. The attempt ends while
  // choosing the location, before a request is sent, and the stealth row is neither used nor
  // offered.
  const auto m = model(servingEntitlement(), testing::locations({{"nl-ams", "stealth"}}));
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settles(*m, bench));
  // Busy with nothing free of the kind, and no automatic move without the server type.
  EXPECT_EQ(m->conn(), Conn::error(u"local.ALL_BUSY"_s));
  EXPECT_FALSE(m->offer());
  EXPECT_TRUE(connects().isEmpty());
}

TEST_F(ConnectRoadTest, ARefusedRegistrationStopsTheTapAndMarksItWhenTheSheetShows) {
  const struct {
    const char* name;
    const char* code;
    bool sheet;
  } cases[] = {{"device limit", "DEVICE_LIMIT", true}, {"other refusal", "INTERNAL", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.vault.values.clear();
    onRegister = [&c](const Call&) { return refused(403, c.code); };
    bench.tunnel->ready = true;
    // Built by hand because model() puts a device id in the vault, and with one there the tap
    // would go straight to the credentials and never register. The vault is emptied above for the
    // same reason.
    auto m = bench.make();
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setUser(someUser());
    m->setEntitlement(servingEntitlement());
    m->setLocations(testing::locations({{"nl-ams", "normal"}}));
    m->connectTo(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !m->conn().is(Conn::Kind::connecting); }));
    // Neither refusal shows as a connection error. The device limit opens a sheet and notes the
    // time of the tap; any time noted without a sheet would fail the check below.
    EXPECT_EQ(m->conn(), Conn::disconnected());
    EXPECT_EQ(m->sheet().has_value(), c.sheet);
    EXPECT_EQ(::model::testing::ledger(*m).fixTapAt,
              c.sheet ? std::optional(bench.now) : std::nullopt);
    EXPECT_TRUE(connects().isEmpty());
  }
}

TEST_F(ConnectRoadTest, TheDaemonIsInstalledFirstAndARefusalIsAPermissionError) {
  for (const bool refuses : {false, true}) {
    SCOPED_TRACE(refuses);
    bench.tunnel->starts.clear();
    const auto m = model();
    // Set after model(), which marks the daemon ready itself.
    bench.tunnel->ready = false;
    if (refuses) bench.tunnel->installError = core::TunnelError{u"declined"_s};
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    // The counter is not reset between the two passes, so 2 in the second pass means one install
    // in each: a refusal is not tried again.
    EXPECT_EQ(bench.tunnel->installs, refuses ? 2 : 1);
    if (refuses) {
      EXPECT_EQ(m->conn(), Conn::error(u"local.VPN_PERMISSION"_s));
      EXPECT_TRUE(connects().isEmpty());
    } else {
      EXPECT_EQ(bench.tunnel->starts.size(), 1);
    }
    // The first pass sent a connect request. The refusing pass expects none, so the list has to be
    // empty before it begins.
    bench.service.calls.clear();
  }
}

// ---- Credentials and the start ----

TEST_F(ConnectRoadTest, TheAnswerIsKeptByteForByteUnderItsOwnRowBeforeTheStart) {
  // The service answers for another location than the one asked for.
  onConnect = [](const Call&) {
    return api::fake::answer(200, answerBody(u"be-bru"_s, u"normal"_s));
  };
  const QByteArray body = answerBody(u"be-bru"_s, u"normal"_s);
  const auto m = model();
  m->setKillSwitch(true);
  // Taken inside onStart, so it shows what was already stored when the tunnel was told to start.
  // The same checks made after the attempt could not tell a write before the start from one after
  // it.
  struct Seen {
    std::optional<QByteArray> vault;
    std::optional<QDateTime> configAt;
    std::optional<QString> lastConfig;
    std::optional<shared::StartPlan> plan;
  } seen;
  bench.tunnel->onStart = [&] {
    seen.vault = bench.vault.get(u"connect-be-bru-normal"_s);
    seen.configAt = d().get(core::keys::configAt(u"be-bru"_s, u"normal"_s));
    seen.lastConfig = d().get(core::keys::lastConfig(u"normal"_s));
    seen.plan = d().codable<shared::StartPlan>(core::keys::startPlan);
  };
  m->connectTo(rowKey("nl-ams", "normal"));
  ASSERT_TRUE(settles(*m, bench));
  ASSERT_EQ(connects().size(), 1);
  EXPECT_EQ(connects()[0].value(u"locationId"_s).toString(), u"nl-ams"_s);
  EXPECT_EQ(connects()[0].value(u"deviceId"_s).toString(), u"dev-1"_s);
  EXPECT_EQ(seen.vault, body);
  EXPECT_EQ(seen.configAt, bench.now);
  EXPECT_EQ(seen.lastConfig, u"be-bru"_s);
  // A start plan is written even when the tap was not planned; it then says not automatic and has
  // no cut.
  EXPECT_EQ(seen.plan, (shared::StartPlan{false, std::nullopt}));
  // The answer is filed only under the row it names. The start's reference is built from that row
  // as well, so storing it under the requested row would leave the reference pointing at nothing.
  EXPECT_FALSE(bench.vault.get(u"connect-nl-ams-normal"_s));
  ASSERT_EQ(bench.tunnel->starts.size(), 1);
  EXPECT_EQ(bench.tunnel->starts[0].configRef, u"connect-be-bru-normal"_s);
  EXPECT_EQ(bench.tunnel->starts[0].result.locationId, u"be-bru"_s);
  EXPECT_TRUE(bench.tunnel->starts[0].killSwitch);
  ASSERT_TRUE(m->result());
  EXPECT_EQ(m->result()->locationId, u"be-bru"_s);
  // The targets of both kinds are published for the tunnel side.
  EXPECT_EQ(d().get(core::keys::serverTypeTargets)->value(u"stealth"_s), u"tr-ist"_s);
}

TEST_F(ConnectRoadTest, AnAnswerTheVaultDoesNotTakeIsNotStarted) {
  // An older answer stays under the key: the daemon would start that one.
  bench.vault.values.insert(u"connect-nl-ams-normal"_s, QByteArray("older"));
  bench.vault.refused.push_back(u"connect-nl-ams-normal"_s);
  // The older bytes went straight into the vault's values, while the model's own write under that
  // key is turned down. The attempt must stop at the failed write: the reference alone could not
  // tell the daemon that the bytes behind it are old.
  const auto m = model();
  m->connectTo(rowKey("nl-ams", "normal"));
  ASSERT_TRUE(spinUntil([&] { return !m->conn().is(Conn::Kind::connecting); }));
  EXPECT_EQ(m->conn(), Conn::error(u"connect.generic"_s));
  EXPECT_TRUE(bench.tunnel->starts.isEmpty());
  EXPECT_FALSE(m->result());
  EXPECT_FALSE(d().get(core::keys::lastConfig(u"normal"_s)));
}

TEST_F(ConnectRoadTest, ANormalFirstPlanTellsTheStartItsCut) {
  auto remembered = entry("stealth", bench.now.addDays(-3));
  remembered.nextNormalTry = bench.now.addDays(-1);
  d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{remembered});
  const auto m = model(autoEntitlement());
  std::optional<shared::StartPlan> plan;
  bench.tunnel->onStart = [&] { plan = d().codable<shared::StartPlan>(core::keys::startPlan); };
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settles(*m, bench));
  // The cut is the 13.0 that the tap holds for a normalFirst plan, handed on in the stored start
  // plan, which has to be there by the time of the start.
  EXPECT_EQ(plan, (shared::StartPlan{true, 13.0}));
}

TEST_F(ConnectRoadTest, ADisconnectDuringTheRequestKeepsAndStartsNothing) {
  bench.instantService = false;  // the answer comes a turn later
  const auto m = model();
  m->connectTo(std::nullopt);
  // The disconnect must fall between the request and its answer. Waiting for the request to be on
  // record, with the answer still a turn away, opens that gap; an instant answer would close it.
  ASSERT_TRUE(spinUntil([&] { return !connects().isEmpty(); }));
  m->disconnect();
  // Time for the late answer to arrive. It belongs to an attempt that has ended, so it must leave
  // no trace in the vault, the defaults or the model.
  spinFor(30ms);
  EXPECT_TRUE(bench.tunnel->starts.isEmpty());
  EXPECT_FALSE(bench.vault.get(u"connect-nl-ams-normal"_s));
  EXPECT_FALSE(d().get(core::keys::lastConfig(u"normal"_s)));
  EXPECT_FALSE(m->result());
  EXPECT_EQ(m->conn(), Conn::disconnected());
}

TEST_F(ConnectRoadTest, ARefusedStartIsAPermissionError) {
  bench.tunnel->startError = core::TunnelError{u"no"_s};
  const auto m = model();
  m->connectTo(std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return !m->conn().is(Conn::Kind::connecting); }));
  EXPECT_EQ(m->conn(), Conn::error(u"local.VPN_PERMISSION"_s));
  // The pauses belong to the wait for a tunnel that was started. An empty list shows that a
  // refused start fails at once instead of waiting for the give-up.
  EXPECT_TRUE(bench.sleeps.empty());
}

TEST_F(ConnectRoadTest, TheHintAndTheGiveUpCountFromTheStart) {
  struct Case {
    const char* name;
    std::chrono::milliseconds hintAfter;
    std::optional<std::chrono::seconds> upAfter;  // none: never comes up
    std::optional<qint64> hintAt;                 // seconds after the start
    std::optional<qint64> givenUpAt;
  };
  // Up at 5 s comes before the 8 s hint, so none shows; up at 9 s shows it first. A tunnel that
  // never comes up is given up at 20 s. With the hint at 25 s the give-up moves to 26 s, one
  // second after it, so a late hint still appears before the error.
  const Case cases[] = {
      {"up after 5 s", 8s, 5s, std::nullopt, std::nullopt},
      {"up after 9 s", 8s, 9s, 8, std::nullopt},
      {"never up", 8s, std::nullopt, 8, 20},
      {"a 25 s hint", 25s, std::nullopt, 25, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench.tunnel->starts.clear();
    bench.tunnel->stops = 0;
    bench.sleeps.clear();
    bench.stillTrying = c.hintAfter;
    const auto m = model();
    // A clock that moves only while the model sleeps.
    QDateTime started;
    std::optional<qint64> hintAt;
    std::optional<qint64> stoppedAt;
    bench.tunnel->onStart = [&] { started = bench.now; };
    // The signal also fires when the hint is taken away, so only a change to true is noted;
    // otherwise the clearing at the end of an attempt would overwrite the time.
    QObject::connect(m.get(), &AppModel::stillTryingChanged, m.get(), [&] {
      if (m->stillTrying()) hintAt = started.secsTo(bench.now);
    });
    bench.tunnel->onStop = [&] { stoppedAt = started.secsTo(bench.now); };
    bench.onSleep = [&] {
      // Each pause moves the clock by the length just asked for, so 26 seconds pass on the bench
      // without a real wait. The clock moves first, so that a tunnel due at 9 s is seen as up
      // after the pause that reaches 9 s.
      bench.now = bench.now.addMSecs(bench.sleeps.back().count());
      // A tunnel that comes up during a pause is connected when the pause ends.
      if (c.upAfter && started.secsTo(bench.now) >= c.upAfter->count()) {
        m->setConn(Conn::connected());
      }
    };
    m->connectTo(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !m->conn().is(Conn::Kind::connecting); }));
    // Leaves room for a stop or hint that comes too late: after the attempt has ended neither may
    // happen, and one that did would change the recorded times.
    spinFor(10ms);
    EXPECT_EQ(hintAt, c.hintAt);
    EXPECT_EQ(stoppedAt, c.givenUpAt);
    EXPECT_EQ(m->conn(),
              c.givenUpAt ? Conn::error(u"local.SERVER_UNREACHABLE"_s) : Conn::connected());
    // The hooks refer to this row's locals, which are destroyed before the model because they are
    // declared after it. They are removed here so that nothing the model does on its way out can
    // write to them.
    bench.tunnel->onStop = nullptr;
    bench.onSleep = nullptr;
    bench.calls.clear();
  }
}

TEST_F(ConnectRoadTest, ARevokedDeviceIsRegisteredAgainOnceAndATimeOutResentOnce) {
  int registrations = 0;
  onRegister = [&registrations](const Call&) {
    ++registrations;
    // The number follows the count, so the first registration gives "dev-2" and a second would
    // give "dev-3". The ids sent therefore show how often the model registered.
    return okAnswer(core::RegisteredDevice{u"dev-%1"_s.arg(registrations + 1), u"tok"_s});
  };
  entitlementAnswer = servingEntitlement();
  // The two resends are counted apart. For "both once", the first request times out and goes again
  // as dev-1, is then refused as revoked, and goes a third time as dev-2. The second refusal of
  // one sort ends the attempt: a revocation as the generic error, a timeout under its own code.
  // Another refusal is not resent.
  const struct {
    const char* name;
    QList<const char*> refusals;    // the answers before the credentials, in order
    QStringList deviceIds;          // of the connect requests, in order
    std::optional<QString> failed;  // the error shown
  } cases[] = {
      {"revoked once", {"DEVICE_REVOKED"}, {u"dev-1"_s, u"dev-2"_s}, std::nullopt},
      {"revoked twice",
       {"DEVICE_REVOKED", "DEVICE_REVOKED"},
       {u"dev-1"_s, u"dev-2"_s},
       u"connect.generic"_s},
      {"timed out once", {"PROVISION_TIMEOUT"}, {u"dev-1"_s, u"dev-1"_s}, std::nullopt},
      {"timed out twice",
       {"PROVISION_TIMEOUT", "PROVISION_TIMEOUT"},
       {u"dev-1"_s, u"dev-1"_s},
       u"PROVISION_TIMEOUT"_s},
      {"both once",
       {"PROVISION_TIMEOUT", "DEVICE_REVOKED"},
       {u"dev-1"_s, u"dev-1"_s, u"dev-2"_s},
       std::nullopt},
      {"another refusal", {"MACHINE_FULL"}, {u"dev-1"_s}, u"MACHINE_FULL"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    registrations = 0;
    bench.service.calls.clear();
    bench.tunnel->starts.clear();
    bench.vault.values.clear();
    int sent = 0;
    onConnect = [&](const Call&) {
      // The requests use up the refusals in order, and the first one past the end gets the
      // credentials. With two refusals, requests 0 and 1 are refused and request 2 would succeed,
      // so a resend too many shows as a start.
      const int i = sent++;
      if (i < c.refusals.size()) return refused(409, c.refusals[i]);
      return api::fake::answer(200, answerBody(u"nl-ams"_s, u"normal"_s));
    };
    const auto m = model();
    // Set after model() to stand for the first device's token. It has to survive a timeout
    // untouched and be replaced by "tok" only when a new device was registered.
    bench.vault.set(vault::kConnectToken, QByteArray("old-token"));
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    QStringList ids;
    for (const QJsonObject& body : connects()) ids.push_back(body.value(u"deviceId"_s).toString());
    EXPECT_EQ(ids, c.deviceIds);
    if (c.failed) {
      EXPECT_TRUE(bench.tunnel->starts.isEmpty());
      EXPECT_EQ(m->conn(), Conn::error(*c.failed));
    } else {
      EXPECT_EQ(bench.tunnel->starts.size(), 1);
    }
    const bool revoked = c.deviceIds.contains(u"dev-2"_s);
    // This holds for "revoked twice" as well: the device registered in between stays the model's
    // device although its request was refused too.
    EXPECT_EQ(m->deviceID(), revoked ? u"dev-2"_s : u"dev-1"_s);
    EXPECT_EQ(bench.vault.get(vault::kConnectToken),
              revoked ? QByteArray("tok") : QByteArray("old-token"));
  }
}

// A slow daemon must not hold the window: the connect road's vault writes run off the
// application's thread, one after another, and the start waits for them.
TEST_F(ConnectRoadTest, TheRoadsVaultWritesRunOffTheAppThreadInOrder) {
  onRegister = [](const Call&) { return okAnswer(core::RegisteredDevice{u"dev-2"_s, u"tok"_s}); };
  entitlementAnswer = servingEntitlement();
  int sent = 0;
  // One revocation and then an answer, so that a single tap writes to the vault on both occasions:
  // changing the device and keeping the credentials.
  onConnect = [&sent](const Call&) {
    if (sent++ == 0) return refused(409, "DEVICE_REVOKED");
    return api::fake::answer(200, answerBody(u"nl-ams"_s, u"normal"_s));
  };
  const auto m = model();
  // model() writes the device id itself, and that entry would otherwise stand at the head of the
  // log.
  bench.vault.log.clear();
  std::optional<QByteArray> keptAtStart;
  bench.tunnel->onStart = [&] {
    keptAtStart = bench.vault.values.value(u"connect-nl-ams-normal"_s);
  };
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settles(*m, bench));
  ASSERT_EQ(bench.tunnel->starts.size(), 1);
  EXPECT_EQ(keptAtStart, answerBody(u"nl-ams"_s, u"normal"_s));

  using Write = shared::testing::MemoryVault::Write;
  // The device id and token appear twice: first as the revoked device is forgotten, then for
  // dev-2. Were these to change places, the forgetting would wipe the new registration. The answer
  // is written last, just before the start. False in each entry says that the write did not run on
  // the application's thread.
  const QList<Write> expected{
      {vault::kDeviceId, false},
      {vault::kConnectToken, false},
      {u"connect-prefetch-normal"_s, false},
      {vault::kPrivateKey, false},
      {vault::kDeviceId, false},
      {vault::kConnectToken, false},
      {u"connect-nl-ams-normal"_s, false},
  };
  EXPECT_EQ(bench.vault.log, expected);
  EXPECT_EQ(m->deviceID(), u"dev-2"_s);
  EXPECT_EQ(bench.vault.values.value(vault::kConnectToken), QByteArray("tok"));
}

TEST_F(ConnectRoadTest, AFailedRegistrationAfterARevocationNeedsTheUser) {
  onRegister = [](const Call&) { return refused(500, "INTERNAL"); };
  onConnect = [](const Call&) { return refused(403, "DEVICE_REVOKED"); };
  const auto m = model();
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settles(*m, bench));
  // One request only: without a new device there is nothing to send again. The revoked id is
  // forgotten even though no other took its place, so the next tap has to register first, and the
  // tap ends as disconnected, not as an error.
  EXPECT_EQ(connects().size(), 1);
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_FALSE(m->deviceID());
  EXPECT_FALSE(bench.vault.get(vault::kConnectToken));
}

// ---- Without the service ----

TEST_F(ConnectRoadTest, AStoredAnswerStartsWithoutTheServiceWhileThePlanAllowsIt) {
  const QDateTime now = bench.now;
  // A chosen row needs an answer of its own: de-fra has none and fails, although others are
  // stored. The fastest pick takes the answer kept last for the kind, be-bru, which is not even in
  // the location list. Both were kept with the same time, so the order of the two store calls
  // makes Brussels the later.
  const struct {
    const char* name;
    std::optional<core::RowKey> row;
    qint64 lastSyncDaysAgo;
    std::optional<QString> started;  // the configuration reference
  } cases[] = {
      {"chosen row, synced 6 days ago", rowKey("nl-ams", "normal"), 6, u"connect-nl-ams-normal"_s},
      {"chosen row not stored", rowKey("de-fra", "normal"), 6, std::nullopt},
      {"fastest pick: the kind's latest", rowKey("", "normal"), 6, u"connect-be-bru-normal"_s},
      {"synced 8 days ago", rowKey("nl-ams", "normal"), 8, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& k : d().keys()) d().remove(k);
    bench.vault.values.clear();
    bench.tunnel->starts.clear();
    onConnect = [](const Call&) { return api::fake::noAnswer(); };
    // Two answers kept a day ago; Brussels the later one.
    ASSERT_TRUE(shared::ConfigStore::store(bench.vault, u"nl-ams"_s, u"normal"_s,
                                           answerBody(u"nl-ams"_s, u"normal"_s), now.addDays(-1),
                                           d()));
    ASSERT_TRUE(shared::ConfigStore::store(bench.vault, u"be-bru"_s, u"normal"_s,
                                           answerBody(u"be-bru"_s, u"normal"_s), now.addDays(-1),
                                           d()));
    d().set(core::keys::lastSyncAt, now.addDays(-c.lastSyncDaysAgo));
    core::Entitlement renewing = servingEntitlement();
    // A renewing plan needs no end date to allow an offline start, which leaves the time of the
    // last sync as the only thing that differs between the chosen rows.
    renewing.autoRenew = true;
    const auto m = model(renewing);
    startsComeUp(*m);
    m->connectTo(c.row);
    ASSERT_TRUE(settles(*m, bench));
    if (c.started) {
      ASSERT_EQ(bench.tunnel->starts.size(), 1);
      EXPECT_EQ(bench.tunnel->starts[0].configRef, *c.started);
      // The ledger keeps the number of the attempt that went ahead without the service; equal
      // numbers mean that it is this one.
      EXPECT_EQ(::model::testing::ledger(*m).offlineAttempt, ::model::testing::ledger(*m).attempt);
      // Nothing is written on this road.
      EXPECT_EQ(d().get(core::keys::configAt(u"nl-ams"_s, u"normal"_s)), now.addDays(-1));
    } else {
      EXPECT_TRUE(bench.tunnel->starts.isEmpty());
      EXPECT_EQ(m->conn(), Conn::error(u"local.API_UNREACHABLE"_s));
    }
  }
}

TEST_F(ConnectRoadTest, AnUnreachableServiceWithAWaitIsNoOfflineStart) {
  // Everything else here would allow an offline start: the answer is stored, the sync is fresh and
  // the plan renews. Only the wait of 30 that comes with the refusal rules it out, and the error
  // is the generic one, not the unreachable one.
  onConnect = [](const Call&) { return refused(503, "NETWORK", 30); };
  ASSERT_TRUE(shared::ConfigStore::store(bench.vault, u"nl-ams"_s, u"normal"_s,
                                         answerBody(u"nl-ams"_s, u"normal"_s), bench.now, d()));
  d().set(core::keys::lastSyncAt, bench.now);
  core::Entitlement renewing = servingEntitlement();
  renewing.autoRenew = true;
  const auto m = model(renewing);
  m->connectTo(rowKey("nl-ams", "normal"));
  ASSERT_TRUE(settles(*m, bench));
  EXPECT_TRUE(bench.tunnel->starts.isEmpty());
  EXPECT_EQ(m->conn(), Conn::error(u"connect.generic"_s));
}

TEST_F(ConnectRoadTest, OfflineStartsNeedARecentExchangeAndAPlanThatHolds) {
  const QDateTime now = bench.now;
  // The sync must be less than seven days old: 7 × 86,400 = 604,800 seconds is refused and 604,799
  // allowed. The plan must also serve and either renew or have an end still ahead. On hold,
  // renewing no longer counts, so the end date decides: a day ahead passes, none at all does not.
  const struct {
    const char* name;
    bool serving;
    const char* status;
    bool autoRenew;
    std::optional<QDateTime> periodEnd;
    std::optional<QDateTime> lastSync;
    bool allowed;
  } cases[] = {
      {"renewing, synced 6 days ago", true, "active", true, std::nullopt, now.addDays(-6), true},
      {"synced just under 7 days ago", true, "active", true, std::nullopt, now.addSecs(-604'799),
       true},
      {"synced 7 days ago", true, "active", true, std::nullopt, now.addSecs(-604'800), false},
      {"never synced", true, "active", true, std::nullopt, std::nullopt, false},
      {"not serving", false, "active", true, std::nullopt, now, false},
      {"not renewing, before the end", true, "active", false, now.addSecs(1), now, true},
      {"not renewing, past the end", true, "active", false, now.addSecs(-1), now, false},
      {"not renewing, no end", true, "active", false, std::nullopt, now, false},
      {"renewing but on hold, before the end", true, "on_hold", true, now.addDays(1), now, true},
      {"renewing but on hold, no end", true, "on_hold", true, std::nullopt, now, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::Entitlement e = servingEntitlement(c.serving);
    e.status = QString::fromUtf8(c.status);
    e.autoRenew = c.autoRenew;
    e.periodEnd = c.periodEnd;
    EXPECT_EQ(AppModel::offlineAllowed(e, c.lastSync, now), c.allowed);
  }
}

// ---- Offer, selection and disconnect ----

TEST_F(ConnectRoadTest, TakingTheOfferConnectsAsOffered) {
  // An offer of a row connects to that row. Connecting normally names no row, so the fastest
  // normal one is taken, and the tap is marked with stealthBusy. Without an offer the call still
  // connects, as a plain tap would, and leaves that mark unset.
  const struct {
    const char* name;
    std::optional<ConnectOffer> offer;
    std::optional<core::RowKey> target;
    bool stealthBusy;
  } cases[] = {
      {"another server", ConnectOffer::connectTo(rowKey("de-fra", "normal")),
       rowKey("de-fra", "normal"), false},
      {"stealth", ConnectOffer::connectStealth(rowKey("nl-ams", "stealth")),
       rowKey("nl-ams", "stealth"), false},
      {"normally", ConnectOffer::connectNormally(), rowKey("nl-ams", "normal"), true},
      {"no offer", std::nullopt, rowKey("nl-ams", "normal"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.tunnel->starts.clear();
    const auto m = model();
    m->setConn(Conn::error(u"MACHINE_FULL"_s));
    m->setOffer(c.offer);
    m->takeOffer();
    // Checked before any turn of the loop: the offer is gone as soon as it is taken, so a second
    // press cannot take it again.
    EXPECT_FALSE(m->offer());
    ASSERT_TRUE(settles(*m, bench));
    EXPECT_EQ(m->target(), c.target);
    EXPECT_EQ(::model::testing::ledger(*m).tap.stealthBusy, c.stealthBusy);
  }
}

TEST_F(ConnectRoadTest, ASelectionIsStoredWhileDisconnectedAndRestartsARunningTunnel) {
  const auto m = model();
  m->select(rowKey("de-fra", "normal"));
  EXPECT_EQ(m->selections().value(u"normal"_s), rowKey("de-fra", "normal"));
  // Time for a request that must not come: choosing a row while disconnected only stores it.
  spinFor(20ms);
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_TRUE(connects().isEmpty());
  EXPECT_EQ(bench.tunnel->stops, 0);

  m->setConn(Conn::connected());
  bench.tunnel->state = core::TunnelStatus::connected;
  // A restart waits on the tunnel going down, and the fake stays connected after stop() unless
  // told otherwise. The hook reports it down at once.
  bench.tunnel->onStop = [this] { bench.tunnel->state = core::TunnelStatus::disconnected; };
  m->setServerNotice(ServerNotice::toNormal(rowKey("nl-ams", "normal"), kNetwork));
  m->select(rowKey("nl-ams", "normal"));
  EXPECT_FALSE(m->serverNotice());
  // The model goes straight to connecting, although the old tunnel had to be stopped first; a
  // restart does not show as a disconnect.
  EXPECT_EQ(m->conn(), Conn::connecting());
  EXPECT_EQ(bench.tunnel->stops, 1);
  ASSERT_TRUE(settles(*m, bench));
  EXPECT_EQ(m->target(), rowKey("nl-ams", "normal"));

  // None removes the selection of the kind in force.
  m->select(std::nullopt);
  EXPECT_FALSE(m->selections().contains(u"normal"_s));
}

// The kill switch restarts the running tunnel on its row with the new setting; a tunnel that
// took the fastest location stays the fastest choice, as the location list still says.
TEST_F(ConnectRoadTest, AKillSwitchRestartKeepsTheRowAndHowItWasChosen) {
  const struct {
    const char* name;
    std::optional<core::RowKey> tapped;
    core::RowKey target;
    bool fastest;
  } cases[] = {
      {"the fastest", std::nullopt, rowKey("nl-ams", "normal"), true},
      {"a row", rowKey("de-fra", "normal"), rowKey("de-fra", "normal"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.tunnel->starts.clear();
    bench.tunnel->stops = 0;
    const auto m = model();
    // The rows share their defaults, and the row before ended with the kill switch on. It has to
    // be off before the tunnel starts, so that turning it on below is a change.
    m->setKillSwitch(false);
    startsComeUp(*m);
    m->connectTo(c.tapped);
    ASSERT_TRUE(spinUntil([&] { return m->conn().is(Conn::Kind::connected); }));
    ASSERT_EQ(m->targetIsFastest(), c.fastest);
    bench.tunnel->state = core::TunnelStatus::connected;
    bench.tunnel->onStop = [this] { bench.tunnel->state = core::TunnelStatus::disconnected; };

    m->setKillSwitch(true);
    EXPECT_EQ(bench.tunnel->stops, 1);
    // The first start is left on record, so the restart is the second entry, and its row and
    // setting are read at index 1.
    ASSERT_TRUE(spinUntil([&] { return bench.tunnel->starts.size() == 2; }));
    EXPECT_TRUE(bench.tunnel->starts[1].killSwitch);
    EXPECT_EQ(bench.tunnel->starts[1].configRef,
              u"connect-%1-%2"_s.arg(c.target.id, c.target.kind));
    EXPECT_EQ(m->target(), c.target);
    EXPECT_EQ(m->targetIsFastest(), c.fastest);
    // The restart is given its row directly. Were the row stored as a selection, a tunnel that
    // took the fastest location would be tied to that one from then on.
    EXPECT_TRUE(m->selections().isEmpty());
    bench.tunnel->onStop = nullptr;
  }
}

TEST_F(ConnectRoadTest, DisconnectEndsTheAttemptAndKeepsOnlyTheStealthNotice) {
  const struct {
    const char* name;
    ServerNotice notice;
    bool kept;
  } cases[] = {
      {"to normal", ServerNotice::toNormal(rowKey("nl-ams", "normal"), kNetwork), false},
      {"to stealth", ServerNotice::toStealth(rowKey("nl-ams", "stealth")), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = model();
    m->setConn(Conn::connected());
    m->setStillTrying(true);
    m->setTryingStealth(true);
    m->setBusyMovedFrom(u"Amsterdam"_s);
    m->setServerNotice(c.notice);
    // The tunnel must be up for the model to pass through disconnecting; with the tunnel down, a
    // disconnect goes straight to disconnected.
    bench.tunnel->state = core::TunnelStatus::connected;
    const int attempt = ::model::testing::ledger(*m).attempt;
    m->disconnect();
    // Raising the number is what ends the attempt: work still under way carries the old one and no
    // longer matches.
    EXPECT_EQ(::model::testing::ledger(*m).attempt, attempt + 1);
    EXPECT_EQ(m->conn(), Conn::disconnecting());
    EXPECT_FALSE(m->stillTrying());
    EXPECT_FALSE(m->tryingStealth());
    EXPECT_FALSE(m->busyMovedFrom());
    EXPECT_EQ(m->serverNotice().has_value(), c.kept);
  }
}

TEST_F(ConnectRoadTest, AReconnectRuleInForceIsWithdrawnBeforeTheRequest) {
  const struct {
    const char* name;
    bool armed;
    bool held;
    int disarms;
  } cases[] = {{"neither", false, false, 0}, {"armed", true, false, 1}, {"held", false, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row's armed or held flag would otherwise still be in the defaults and cause a
    // withdrawal in a row that expects its own count.
    for (const QString& k : d().keys()) d().remove(k);
    bench.tunnel->disarms = 0;
    bench.tunnel->starts.clear();
    if (c.armed) d().set(core::keys::onDemandArmed, true);
    if (c.held) d().set(core::keys::onDemandHold, u"USER"_s);
    const auto m = model();
    // Starts at -1, which no row expects, so a tap that never reached the start fails here too.
    // The count is taken at the start itself, because a withdrawal made later would give the same
    // total.
    int disarmsBefore = -1;
    bench.tunnel->onStart = [&] { disarmsBefore = bench.tunnel->disarms; };
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settles(*m, bench));
    EXPECT_EQ(disarmsBefore, c.disarms);
  }
}

TEST_F(ConnectRoadTest, ANewAttemptClearsWhatTheLastOneLeft) {
  d().set(core::keys::tunnelStopReason, u"MACHINE_FULL"_s);
  d().set(core::keys::tunnelStopRow, u"nl-ams"_s);
  const auto m = model();
  m->setOffer(ConnectOffer::connectNormally());
  m->setStillTrying(true);
  m->setUpProtocol(u"wireguard"_s);
  m->setTarget(rowKey("de-fra", "normal"));
  m->setTryingStealth(true);
  // Everything below is checked without running the loop, so connectTo() has to clear it before it
  // returns. Left to the attempt's first turn, the old offer, hint and target would show for a
  // moment beside the new connecting state.
  m->connectTo(std::nullopt);
  EXPECT_FALSE(d().contains(core::keys::tunnelStopReason));
  EXPECT_FALSE(d().contains(core::keys::tunnelStopRow));
  EXPECT_FALSE(m->offer());
  EXPECT_FALSE(m->stillTrying());
  EXPECT_FALSE(m->upProtocol());
  EXPECT_FALSE(m->target());
  EXPECT_FALSE(m->tryingStealth());
  EXPECT_EQ(m->conn(), Conn::connecting());
}

}  // namespace
}  // namespace model
