// The normal-server trial while stealth runs and automatic mode's bookkeeping, against a
// scripted tunnel and clock: the offer's conditions, the try's outcomes and the answers
// to them, the moves recorded per network and told to the user, and the user's pins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/vault_keys.h"
#include "shared/auto_mode.h"
#include "shared/config_store.h"
#include "shared/normal_try.h"

namespace model {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::ModelBench;
using testing::rowKey;
using testing::servingEntitlement;
using testing::someUser;
using testing::spinFor;
using testing::spinUntil;

namespace {

// The network the helpers fall back to. The disconnected block of
// KeepingStealthPinsTheNetworkAndConnects also needs it to be the one the model sees as current,
// because nothing there names a network.
const QString kNetwork = u"other|none"_s;
constexpr qint64 kDay = 86'400;

// Only the location and the kind vary, so two answers built here differ in nothing else. The
// adjacent literals join into one string before arg() runs, and the two-argument arg() fills both
// places in one pass.
QByteArray answerBody(const QString& id, const QString& kind) {
  return u"{\"machineId\":\"m-1\",\"locationId\":\"%1\",\"kind\":\"%2\",\"countryCode\":\"NL\","
         u"\"city\":{\"en\":\"Amsterdam\"},\"issuedAt\":\"2026-12-01T10:00:00Z\","
         u"\"wireguard\":{\"address\":\"10.66.0.7/32\"}}"_s.arg(id, kind)
             .toUtf8();
}

// Goes through the API decoder rather than filling the struct by hand, so a result set directly
// equals one the model decodes from a cached answerBody().
core::ConnectResult result(const char* id, const char* kind) {
  return core::JSONDecoder::api()
      .decode<core::ConnectResult>(answerBody(QString::fromUtf8(id), QString::fromUtf8(kind)))
      .value();
}

// A serving entitlement that also puts the model in automatic mode. model() installs the plain
// one, so a test of automatic moves has to set this afterwards.
core::Entitlement autoEntitlement() {
  core::Entitlement e = servingEntitlement();
  e.features = core::Features{true};
  return e;
}

// A network first seen and last used at the same moment, with every other field at its default.
// Comparing a stored entry with this one therefore also proves that no pin, backoff or next try
// was written.
shared::AutoEntry entry(const QString& network, const char* kind, const QDateTime& since) {
  return shared::AutoEntry{
      .network = network, .kind = QString::fromUtf8(kind), .since = since, .usedAt = since};
}

}  // namespace

// Each test starts from model(), then plays the tunnel side by writing to the defaults and the
// vault through outcome(), cache() and d(), and calls the model method that picks this up. The
// clock is bench.now, so times are compared exactly, with no tolerance.
class NormalTrialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is shared by the whole process. Expected texts are looked up with core::L in
    // the same language, so it has to be fixed before a model produces any.
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
  }

  core::Defaults& d() { return *bench.defaults; }

  // Connected on the stealth location nl-ams for three minutes, with the next offer due
  // now: every condition of an offer holds.
  std::unique_ptr<AppModel> model() {
    // The device id and the ready tunnel are in place before make(), so the model finds them
    // however early it looks.
    bench.vault.set(vault::kDeviceId, QByteArray("dev-1"));
    bench.tunnel->ready = true;
    auto m = bench.make();
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setUser(someUser());
    m->setEntitlement(servingEntitlement());
    m->setEntitlementAt(bench.now);
    m->setLocations(testing::locations({{"nl-ams", "stealth", 0.3},
                                        {"de-fra", "normal", 0.1},
                                        {"nl-ams", "normal", 0.9},
                                        {"tr-ist", "stealth", 0.2}}));
    // de-fra is the faster normal location, 10 against 80 for nl-ams. An offer of nl-ams can
    // therefore only come from the preference for the place already running.
    m->setLatency({{rowKey("de-fra", "normal"), 10}, {rowKey("nl-ams", "normal"), 80}});
    m->setStealthOn(true);
    // Exactly now already counts as due. The case "due a second later" shows the other side of
    // that limit.
    m->setTryNormalAfter(bench.now);
    m->setResult(result("nl-ams", "stealth"));
    // The row names the same location and kind as the result above. A refresh follows the row, so
    // a mismatch here could change the result under a test.
    d().set(core::keys::tunnelRow, u"nl-ams|stealth"_s);
    // 180 seconds is just enough: the case with 179 gets no offer. Moving this value closer to now
    // would make the tests that start from a standing offer fail.
    d().set(core::keys::tunnelStableSince, bench.now.addSecs(-180));
    m->setConn(Conn::connected());
    // Drops what the setup itself recorded, so that bench.calls holds only what the test causes.
    bench.calls.clear();
    return m;
  }

  // Leaves the outcome where the tunnel side would, for takeTryOutcome() to find. The starting
  // location is fixed to nl-ams, which is what model() runs; `normal` is the location that was
  // tried.
  void outcome(const char* what, const char* normal = "de-fra") {
    d().setCodable(core::keys::tunnelTryOutcome,
                   shared::NormalTry::Outcome{QString::fromUtf8(what), u"nl-ams"_s,
                                              QString::fromUtf8(normal)});
  }

  // Without a body a well-formed answer is stored; passing "{}" stores one that is there but does
  // not decode. The ASSERT leaves only this helper when it fails, and the test goes on.
  void cache(const char* id, const char* kind, QByteArray body = {}) {
    if (body.isEmpty()) body = answerBody(QString::fromUtf8(id), QString::fromUtf8(kind));
    ASSERT_TRUE(shared::ConfigStore::store(bench.vault, QString::fromUtf8(id),
                                           QString::fromUtf8(kind), body, bench.now, d()));
  }

  // Reads the stored memory, not the model's own list, so it shows what was really written. The
  // lookup is made as of bench.now, and an entry unused for too long would be missing from it.
  std::optional<shared::AutoEntry> remembered(const QString& network = kNetwork) {
    return shared::AutoMemory::entry(network, bench.now, d());
  }

  // An automatic connection of a tap planned as `plan` came up on `kind`.
  void cameUp(AppModel& m, shared::AutoPlan plan, const char* kind,
              const QString& network = kNetwork) {
    ::model::testing::ledger(m).tap.plan = plan;
    ::model::testing::ledger(m).tap.network = network;
    // Set before autoCameUp(), which weighs the kind that came up against the plan and network
    // just put in the ledger. The notice it leaves also names this result's row.
    m.setResult(result("nl-ams", kind));
    m.autoCameUp();
  }

  // Outlives the models, which are locals of the tests. A second model in the same test sees the
  // defaults, vault and tunnel counters the first one left, so tests with several models have to
  // undo what would disturb the next.
  ModelBench bench;
};

// ---- The offer ----

TEST_F(NormalTrialTest, TheOfferNeedsEveryCondition) {
  const auto offer = core::Location(testing::location({"nl-ams", "normal", 0.9}));
  // Each case changes one condition of a model that has an offer. The loop asserts the standing
  // offer first, so a false `offered` means the change withdrew it, not that it never existed.
  const struct Case {
    const char* name;
    std::function<void(AppModel&)> change;
    bool offered;
  } cases[] = {
      {"every condition", [](AppModel&) {}, true},
      {"stable 179 s",
       [this](AppModel&) { d().set(core::keys::tunnelStableSince, bench.now.addSecs(-179)); },
       false},
      {"never stable", [this](AppModel&) { d().remove(core::keys::tunnelStableSince); }, false},
      {"due a second later", [this](AppModel& m) { m.setTryNormalAfter(bench.now.addSecs(1)); },
       false},
      {"no time set", [](AppModel& m) { m.setTryNormalAfter(std::nullopt); }, false},
      {"stealth off", [](AppModel& m) { m.setStealthOn(false); }, false},
      {"normal running", [](AppModel& m) { m.setResult(result("de-fra", "normal")); }, false},
      {"reasserting", [](AppModel& m) { m.setConn(Conn::reasserting()); }, false},
      {"not serving", [](AppModel& m) { m.setEntitlement(servingEntitlement(false)); }, false},
      {"normal throttled",
       [this](AppModel& m) {
         auto e = servingEntitlement();
         e.normal.throttled = true;
         // A throttle holds only while its cycle runs. With one second left it still does, and the
         // offer goes.
         e.cycleEnd = bench.now.addSecs(1);
         m.setEntitlement(e);
       },
       false},
      {"throttled in a cycle that ended",
       [this](AppModel& m) {
         auto e = servingEntitlement();
         e.normal.throttled = true;
         // A cycle that ends exactly now is over, so the same throttle no longer counts. Together
         // with the case above this fixes the limit to the second.
         e.cycleEnd = bench.now;
         m.setEntitlement(e);
       },
       true},
      {"stealth used up",
       [this](AppModel& m) {
         auto e = servingEntitlement();
         // Used-up stealth withdraws the offer as well, although the offer is for a normal server.
         e.stealth.exhausted = true;
         e.cycleEnd = bench.now.addSecs(1);
         m.setEntitlement(e);
       },
       false},
      {"an alert", [](AppModel& m) { m.setAlert(AlertInfo(u"t"_s, std::nullopt, {})); }, false},
      {"a try runs", [this](AppModel&) { d().set(core::keys::tunnelTrying, true); }, false},
      {"an update required",
       [](AppModel& m) {
         core::AppUpdate update;
         update.build = ModelBench::kBuild;
         update.status = u"required"_s;
         m.setAppUpdate(update);
       },
       false},
      {"the automatic type", [](AppModel& m) { m.setEntitlement(autoEntitlement()); }, false},
      {"no usable normal location",
       [](AppModel& m) {
         // Both normal rows stay in the list but are ruled out by their flags, each by a different
         // one. The stealth row in use is left alone, so only the lack of a target can withdraw
         // the offer.
         m.setLocations(testing::locations({{"nl-ams", "stealth"},
                                            {"de-fra", "normal", 0.1, false},
                                            {"nl-ams", "normal", 0.9, true, false, true}}));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case "a try runs" leaves this key behind and model() does not reset it. Without the
    // removal the next case would fail at its standing offer.
    d().remove(core::keys::tunnelTrying);
    const auto m = model();
    m->refreshNormalTry(bench.now);
    ASSERT_EQ(m->normalTry(), offer) << "the standing offer";
    c.change(*m);
    m->refreshNormalTry(bench.now);
    EXPECT_EQ(m->normalTry().has_value(), c.offered);
    if (c.offered) {
      // The same place on a normal server beats a faster one.
      EXPECT_EQ(m->normalTry(), offer);
    }
  }
}

// tr-ist has no normal row, so the preference for the same place finds nothing and latency
// decides: de-fra at 10 wins over nl-ams at 80.
TEST_F(NormalTrialTest, WithoutTheSamePlaceTheFastestNormalLocationIsOffered) {
  const auto m = model();
  m->setResult(result("tr-ist", "stealth"));
  // Moved together with the result, because the refresh follows the row.
  d().set(core::keys::tunnelRow, u"tr-ist|stealth"_s);
  m->refreshNormalTry(bench.now);
  ASSERT_TRUE(m->normalTry());
  EXPECT_EQ(m->normalTry()->locationId, u"de-fra"_s);
}

// The later of the two times wins. With 30 days already set, a snooze of one day leaves 30; with
// no time set, it gives now plus one day.
TEST_F(NormalTrialTest, ASnoozeNeverBringsTheOfferCloser) {
  const auto m = model();
  m->setTryNormalAfter(bench.now.addSecs(30 * kDay));
  m->snoozeTry(kDay);
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(30 * kDay));
  m->setTryNormalAfter(std::nullopt);
  m->snoozeTry(kDay);
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(kDay));
}

TEST_F(NormalTrialTest, TheRefreshFollowsTheTryAndTheRunningRow) {
  const auto m = model();
  // The new result is taken from the stored answer of the row, so that answer has to be there
  // before the row can be followed.
  cache("tr-ist", "stealth");
  d().set(core::keys::tunnelRow, u"tr-ist|stealth"_s);
  d().set(core::keys::tunnelTrying, true);
  m->refreshNormalTry(bench.now);
  EXPECT_TRUE(m->trying());
  EXPECT_EQ(m->result()->locationId, u"nl-ams"_s);  // the row is not followed during a try
  d().remove(core::keys::tunnelTrying);
  m->refreshNormalTry(bench.now);
  EXPECT_FALSE(m->trying());
  EXPECT_EQ(m->result()->locationId, u"tr-ist"_s);
}

TEST_F(NormalTrialTest, TakingTheOfferSnoozesADayAndAsksTheTunnel) {
  const auto m = model();
  m->refreshNormalTry(bench.now);
  ASSERT_TRUE(m->normalTry());
  // Makes the scripted tunnel accept the request. It does not mark the try as running, which the
  // test does itself further down.
  bench.tunnel->takesTries = true;
  m->tryNormalServer();
  EXPECT_FALSE(m->normalTry());
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(kDay));
  d().set(core::keys::tunnelTrying, true);  // the tunnel side took it
  // The model learns of the running try only when the event loop turns, so this cannot be checked
  // directly after the key is set.
  ASSERT_TRUE(spinUntil([&] { return m->trying(); }));
  EXPECT_EQ(bench.tunnel->tries, QStringList{u"nl-ams"_s});
  // Without an offer nothing is asked.
  m->tryNormalServer();
  // Gives a wrongly sent second request time to arrive. Checked at once, the count would still be
  // 1 even if one were on its way.
  spinFor(3ms);
  EXPECT_EQ(bench.tunnel->tries.size(), 1);
}

// "failed" is the telling outcome here: outside automatic mode it shows a toast and snoozes three
// days. In automatic mode it is removed all the same, so it cannot turn up later.
TEST_F(NormalTrialTest, AutomaticModeClearsTheOfferAndDropsOutcomesUnread) {
  const auto m = model();
  m->refreshNormalTry(bench.now);
  ASSERT_TRUE(m->normalTry());
  m->setEntitlement(autoEntitlement());
  m->refreshNormalTry(bench.now);
  EXPECT_FALSE(m->normalTry());
  outcome("failed");
  m->takeTryOutcome();
  EXPECT_FALSE(d().contains(core::keys::tunnelTryOutcome));
  EXPECT_EQ(m->tryNormalAfter(), bench.now);  // not snoozed
  EXPECT_FALSE(m->toast());
}

// ---- Outcomes ----

TEST_F(NormalTrialTest, ATryThatWorkedWaitsForTheConnectionThenAsks) {
  const auto m = model();
  cache("de-fra", "normal");
  outcome("worked");
  // While disconnected the outcome has to stay stored. If it were taken now, the question could
  // never be asked once the connection is back.
  m->setConn(Conn::disconnected());
  m->takeTryOutcome();
  EXPECT_TRUE(d().contains(core::keys::tunnelTryOutcome));
  EXPECT_FALSE(m->alert());

  // Three things have to agree before the question comes: the row that runs, the location named in
  // the outcome, and the answer cached above.
  d().set(core::keys::tunnelRow, u"de-fra|normal"_s);
  m->setConn(Conn::connected());
  m->takeTryOutcome();
  EXPECT_FALSE(d().contains(core::keys::tunnelTryOutcome));
  // A try that worked puts the next offer off by a week, whatever the user then answers.
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(7 * kDay));
  // The model takes over the cached answer of the tried location; until here its result was still
  // nl-ams on stealth.
  EXPECT_EQ(m->result()->locationId, u"de-fra"_s);
  EXPECT_EQ(m->result()->kind, u"normal"_s);
  ASSERT_TRUE(m->alert());
  EXPECT_EQ(m->alert()->title, core::L(u"stealth.tryNormal.offTitle"_s));
  EXPECT_EQ(m->alert()->body, core::L(u"stealth.tryNormal.offBody"_s));
  ASSERT_EQ(m->alert()->actions.size(), 2);
  EXPECT_EQ(m->alert()->actions[0].label, core::L(u"common.yes"_s));
  EXPECT_EQ(m->alert()->actions[1].label, core::L(u"privacy.notNow"_s));
  EXPECT_FALSE(m->alert()->actions[0].destructive || m->alert()->actions[1].destructive);
  // Taken once.
  m->setAlert(std::nullopt);
  m->takeTryOutcome();
  EXPECT_FALSE(m->alert());
}

// In all three cases the outcome is used up and the week's snooze set, but no alert appears and
// the old result stays. Only the question depends on the running row and its answer.
TEST_F(NormalTrialTest, TheQuestionNeedsTheTriedLocationRunningAndItsAnswer) {
  const struct {
    const char* name;
    const char* row;
    bool cached;
    QByteArray body;
  } cases[] = {
      {"another row runs", "nl-ams|stealth", true, {}},
      {"no cached answer", "de-fra|normal", false, {}},
      {"an answer that does not decode", "de-fra|normal", true, "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = model();
    if (c.cached) cache("de-fra", "normal", c.body);
    // Set after model(), which puts the row back to nl-ams|stealth each time.
    d().set(core::keys::tunnelRow, QString::fromUtf8(c.row));
    outcome("worked");
    m->takeTryOutcome();
    EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(7 * kDay));
    EXPECT_FALSE(m->alert());
    EXPECT_EQ(m->result()->locationId, u"nl-ams"_s);
    // The vault is shared by all cases. Without this, the answer cached by the first case would
    // still be there in "no cached answer". The device id goes too, but model() sets it again.
    bench.vault.values.clear();
  }
}

TEST_F(NormalTrialTest, FailuresToastAndOnlyARealFailureSnoozes) {
  // No snooze means the offer time stays at bench.now, which the check below expresses as adding 0
  // seconds. "notFetched" still shows the toast, while "void" shows nothing.
  const struct {
    const char* what;
    std::optional<qint64> snooze;
  } cases[] = {{"failed", 3 * kDay}, {"notFetched", std::nullopt}, {"void", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = model();
    outcome(c.what);
    m->takeTryOutcome();
    EXPECT_FALSE(d().contains(core::keys::tunnelTryOutcome));
    EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(c.snooze.value_or(0)));
    // Wrapped in a QByteArray so that the contents are compared; two plain char pointers would
    // compare addresses.
    const bool toast = QByteArray(c.what) != "void";
    EXPECT_EQ(m->toast(),
              toast ? std::optional(core::L(u"stealth.tryNormal.failed"_s)) : std::nullopt);
  }
  // A failure waits while the tunnel reasserts.
  const auto m = model();
  outcome("failed");
  // Neither the key nor the offer time may change here, so the failure is still there to be
  // handled once the connection stands.
  m->setConn(Conn::reasserting());
  m->takeTryOutcome();
  EXPECT_TRUE(d().contains(core::keys::tunnelTryOutcome));
  EXPECT_EQ(m->tryNormalAfter(), bench.now);
}

// ---- The answers ----

TEST_F(NormalTrialTest, KeepingTheNormalServerTheTunnelRunsKeepsItWithoutARestart) {
  const auto m = model();
  // Row and result both say that de-fra on normal is running. That is what lets keepNormal() leave
  // the connection up; the next test shows the same call while stealth runs.
  d().set(core::keys::tunnelRow, u"de-fra|normal"_s);
  m->setResult(result("de-fra", "normal"));
  m->keepNormal(result("de-fra", "normal"));
  EXPECT_FALSE(m->stealthOn());
  ASSERT_TRUE(spinUntil([&] { return !bench.tunnel->kept.isEmpty(); }));
  spinFor(3ms);
  // Each() also accepts an empty list, which is why the wait above first requires an entry. It
  // allows the request to be repeated, but not one for another location or kind.
  EXPECT_THAT(bench.tunnel->kept, ::testing::Each(u"connect-de-fra-normal"_s));
  EXPECT_EQ(bench.tunnel->stops, 0);
  EXPECT_EQ(m->conn(), Conn::connected());
}

TEST_F(NormalTrialTest, KeepingNormalWhileStealthRunsOnlyTurnsTheSwitchOff) {
  const auto m = model();
  m->keepNormal(result("de-fra", "normal"));
  EXPECT_FALSE(m->stealthOn());
  // Time for a wrong keep request or a second stop to show itself before both are checked.
  spinFor(3ms);
  EXPECT_TRUE(bench.tunnel->kept.isEmpty());
  // The change of kind moves the tunnel, once.
  EXPECT_EQ(bench.tunnel->stops, 1);
}

TEST_F(NormalTrialTest, BackToStealthSnoozesAMonthAndRestartsOnlyFromNormal) {
  {
    // Stealth already runs, so only the offer moves, by 30 days. The tunnel is not stopped and the
    // connection state does not change.
    const auto m = model();
    m->backToStealth(u"nl-ams"_s);
    EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(30 * kDay));
    EXPECT_EQ(bench.tunnel->stops, 0);
    EXPECT_EQ(m->conn(), Conn::connected());
  }
  {
    const auto m = model();
    m->setResult(result("de-fra", "normal"));
    m->backToStealth(u"nl-ams"_s);
    // The stop counter belongs to the shared bench. It is exactly 1 because the first block
    // stopped nothing.
    EXPECT_EQ(bench.tunnel->stops, 1);
    EXPECT_TRUE(m->stealthOn());
    // The new connection follows the stop only after the event loop has turned, so it has to be
    // waited for.
    EXPECT_TRUE(spinUntil([&] { return bench.callNames().contains(u"connectTo"_s); }));
    const auto& call = bench.calls[bench.callNames().indexOf(u"connectTo"_s)];
    EXPECT_EQ(call.args, (QVariantList{u"nl-ams"_s, u"stealth"_s}));
    // Ends the connection the restart began before the block destroys the model.
    m->disconnect();
  }
}

// ---- Automatic moves ----

TEST_F(NormalTrialTest, StealthOnANormalNetworkMovesTheEntryAndTellsItOnce) {
  const auto m = model();
  m->setEntitlement(autoEntitlement());
  shared::AutoEntry old = entry(kNetwork, "normal", bench.now.addSecs(-kDay));
  old.nextNormalTry = bench.now.addSecs(kDay);
  old.backoff = 2;
  old.movedToNormalAt = bench.now.addSecs(-kDay);
  d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{old});
  m->setTryingStealth(true);

  cameUp(*m, shared::AutoPlan::normal(true), "stealth");
  // The expected entry is a copy of the old one with just three fields changed. Comparing it whole
  // proves that the next normal try, the backoff of 2 and the date of the earlier move survive a
  // move to stealth.
  shared::AutoEntry now = old;
  now.kind = u"stealth"_s;
  now.since = bench.now;
  now.usedAt = bench.now;
  EXPECT_EQ(remembered(), now);
  EXPECT_EQ(m->autoNetworks(), QList<shared::AutoEntry>{now});
  EXPECT_FALSE(m->tryingStealth());
  EXPECT_EQ(m->serverNotice(), ServerNotice::toStealth(rowKey("nl-ams", "stealth")));
  EXPECT_EQ(d().get(core::keys::serverTypeToStealthShown), QStringList{kNetwork});

  // Once per network.
  m->setServerNotice(std::nullopt);
  // Puts the old normal entry back, so the second connection is the same move again. Only the
  // stored list of told networks can then hold the notice back; the memory is still updated.
  d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{old});
  cameUp(*m, shared::AutoPlan::normal(true), "stealth");
  EXPECT_EQ(remembered()->kind, u"stealth"_s);
  EXPECT_FALSE(m->serverNotice());
}

// The opposite of a move to stealth, which keeps the schedule: here the next normal try is
// cleared, the backoff falls from 3 to 0 and the date of the move is set. The notice also carries
// the network, because keepStealth() pins the one it names.
TEST_F(NormalTrialTest, APlannedMoveBackMakesTheNetworkNormal) {
  const auto m = model();
  m->setEntitlement(autoEntitlement());
  shared::AutoEntry old = entry(kNetwork, "stealth", bench.now.addSecs(-kDay));
  old.nextNormalTry = bench.now;
  old.backoff = 3;
  d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{old});
  cameUp(*m, shared::AutoPlan::normalFirst(), "normal");
  const auto e = remembered();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, u"normal"_s);
  EXPECT_EQ(e->since, bench.now);
  EXPECT_FALSE(e->nextNormalTry);
  EXPECT_EQ(e->movedToNormalAt, bench.now);
  EXPECT_EQ(e->backoff, 0);
  EXPECT_EQ(m->serverNotice(), ServerNotice::toNormal(rowKey("nl-ams", "normal"), kNetwork));
}

TEST_F(NormalTrialTest, WhatLeavesTheMemoryOrTheNoticeAlone) {
  {
    // Normal under another plan on a stealth network; stealth until a time counts too.
    const auto m = model();
    m->setEntitlement(autoEntitlement());
    d().set(core::keys::serverTypeStealthUntil, bench.now.addSecs(60));
    cameUp(*m, shared::AutoPlan::stealth(), "normal");
    // Nothing was stored beforehand, so a missing entry proves that this connection wrote none.
    EXPECT_FALSE(remembered());
    EXPECT_FALSE(m->serverNotice());
    d().remove(core::keys::serverTypeStealthUntil);
  }
  {
    // Notices off: remembered, not told.
    const auto m = model();
    m->setEntitlement(autoEntitlement());
    m->setNotifyMoves(false);
    cameUp(*m, shared::AutoPlan::normal(true), "stealth");
    // The network was unknown until now, so a fresh entry is made with both dates at bench.now and
    // all else at its default.
    EXPECT_EQ(remembered(), entry(kNetwork, "stealth", bench.now));
    EXPECT_FALSE(m->serverNotice());
    // The network must not count as told when nobody was told, or its first notice would be lost
    // once notices are on again.
    EXPECT_FALSE(d().contains(core::keys::serverTypeToStealthShown));
    m->setNotifyMoves(true);
    // The next block shares these defaults and expects to find nothing remembered.
    d().remove(core::keys::serverTypeNetworks);
  }
  {
    // After a busy move: told as such, in any mode, and nothing remembered.
    const auto m = model();
    ::model::testing::ledger(*m).tap.busyStealth = true;
    // This model keeps the plain entitlement of model(), so the notice does not depend on
    // automatic mode. The same connection without the busy flag would be told as an ordinary move.
    cameUp(*m, shared::AutoPlan::normal(true), "stealth");
    EXPECT_EQ(m->serverNotice(), ServerNotice::busyStealth(rowKey("nl-ams", "stealth")));
    // The flag is used up by this connection; left set, it would mark the next one as busy too.
    EXPECT_FALSE(::model::testing::ledger(*m).tap.busyStealth);
    EXPECT_FALSE(remembered());
  }
}

// The list holds 50 networks, oldest first. It starts as net-0 to net-49; adding net-50 at the
// back drops net-0, so the front becomes net-1.
TEST_F(NormalTrialTest, TheFiftyFirstNetworkToldPushesOutTheOldest) {
  const auto m = model();
  m->setEntitlement(autoEntitlement());
  QStringList told;
  for (int i = 0; i < 50; ++i) told.push_back(u"wifi|net-%1"_s.arg(i));
  d().set(core::keys::serverTypeToStealthShown, told);
  cameUp(*m, shared::AutoPlan::normal(true), "stealth", u"wifi|net-50"_s);
  const QStringList now = d().get(core::keys::serverTypeToStealthShown).value();
  ASSERT_EQ(now.size(), 50);
  EXPECT_EQ(now.front(), u"wifi|net-1"_s);
  EXPECT_EQ(now.back(), u"wifi|net-50"_s);
  // The network pushed out is told again.
  m->setServerNotice(std::nullopt);
  cameUp(*m, shared::AutoPlan::normal(true), "stealth", u"wifi|net-0"_s);
  EXPECT_TRUE(m->serverNotice());
}

TEST_F(NormalTrialTest, TheTunnelSidesMovesAndNotices) {
  const auto m = model();
  m->setEntitlement(autoEntitlement());
  // Both the notice and the networks are written straight to the defaults, as the tunnel side
  // would do it. After the one call to takeAutoNotice() the model has to hold both.
  d().setCodable(core::keys::serverTypeNotice,
                 shared::AutoNotice{u"toNormal"_s, u"de-fra"_s, kNetwork});
  d().setCodable(core::keys::serverTypeNetworks,
                 QList<shared::AutoEntry>{entry(kNetwork, "normal", bench.now)});
  m->takeAutoNotice();
  EXPECT_FALSE(d().contains(core::keys::serverTypeNotice));
  EXPECT_EQ(m->autoNetworks().size(), 1);
  EXPECT_EQ(m->serverNotice(), ServerNotice::toNormal(rowKey("de-fra", "normal"), kNetwork));
  // An undecodable notice stays.
  d().setText(u"serverType.notice"_s, u"{"_s);
  m->takeAutoNotice();
  EXPECT_TRUE(d().contains(core::keys::serverTypeNotice));

  // The allowance ran out: a toast, and the newest normal answer is what runs.
  d().set(core::keys::tunnelNotice, u"STEALTH_SWITCH"_s);
  m->takeTunnelNotice();
  EXPECT_FALSE(d().contains(core::keys::tunnelNotice));
  EXPECT_EQ(m->toast(), core::L(u"error.STEALTH_ALLOWANCE_USED.title"_s));
  EXPECT_EQ(m->result()->kind, u"stealth"_s);  // nothing cached: stays
  // With a normal answer cached, the same notice now replaces the stealth result by that answer,
  // since the tunnel has switched by itself.
  cache("de-fra", "normal");
  d().set(core::keys::tunnelNotice, u"STEALTH_SWITCH"_s);
  m->takeTunnelNotice();
  EXPECT_EQ(m->result()->locationId, u"de-fra"_s);
  // The newest normal answer is now be-bru's, which does not decode. The model then has no result
  // at all rather than the older de-fra answer. Both are stored with the same bench.now, so the
  // one stored last has to count as the newest.
  cache("be-bru", "normal", "{}");
  d().set(core::keys::tunnelNotice, u"STEALTH_SWITCH"_s);
  m->takeTunnelNotice();
  EXPECT_FALSE(m->result());
}

TEST_F(NormalTrialTest, KeepingStealthPinsTheNetworkAndConnects) {
  {
    // While connected on the move's network: pinned a month, restarted on stealth.
    const auto m = model();
    m->setResult(result("nl-ams", "normal"));
    shared::AutoEntry old = entry(u"wifi|home"_s, "normal", bench.now.addSecs(-kDay));
    old.backoff = 2;
    d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{old});
    // The notice names wifi|home, not the network the helpers use. The pin has to land on the
    // network of the move.
    m->setServerNotice(ServerNotice::toNormal(rowKey("nl-ams", "normal"), u"wifi|home"_s));
    m->keepStealth();
    EXPECT_FALSE(m->serverNotice());
    const auto e = remembered(u"wifi|home"_s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, u"stealth"_s);
    EXPECT_EQ(e->since, bench.now);
    EXPECT_EQ(e->pinnedUntil, bench.now.addSecs(30 * kDay));
    EXPECT_EQ(e->backoff, 2);
    // Pinning is not a use of the network: the last use stays a day old, while the kind, its date
    // and the pin are new.
    EXPECT_EQ(e->usedAt, old.usedAt);
    EXPECT_EQ(bench.tunnel->stops, 1);
    EXPECT_TRUE(spinUntil([&] { return bench.callNames().contains(u"connectTo"_s); }));
    const auto& call = bench.calls[bench.callNames().indexOf(u"connectTo"_s)];
    EXPECT_EQ(call.args, (QVariantList{u"nl-ams"_s, u"stealth"_s}));
    m->disconnect();
  }
  {
    // While disconnected, without a notice: the current network, and a connection now.
    const auto m = model();
    m->setConn(Conn::disconnected());
    m->setResult(std::nullopt);
    shared::AutoEntry pinned = entry(kNetwork, "stealth", bench.now);
    // The pin never gets shorter: of 90 days already set and the 30 that keepStealth() would give,
    // the later end stays.
    pinned.pinnedUntil = bench.now.addSecs(90 * kDay);  // a longer pin stays
    d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{pinned});
    bench.calls.clear();
    m->keepStealth();
    EXPECT_EQ(remembered()->pinnedUntil, bench.now.addSecs(90 * kDay));
    // Checked without waiting: there is no tunnel to stop first, so the service is called before
    // keepStealth() returns. In the block above the call came only after the stop.
    ASSERT_FALSE(bench.calls.empty());
    EXPECT_EQ(bench.calls[0].name, u"connectTo"_s);
    EXPECT_EQ(bench.calls[0].args, (QVariantList{QString(), u"stealth"_s}));
    m->disconnect();
  }
}

TEST_F(NormalTrialTest, ANetworkChoicePinsOrUnpinsAKnownNetworkOnly) {
  const auto m = model();
  // The memory is empty, and a choice must not create an entry for a network that was never
  // remembered.
  m->setNetworkChoice(kNetwork, u"normal"_s);
  EXPECT_FALSE(remembered());

  shared::AutoEntry old = entry(kNetwork, "stealth", bench.now.addSecs(-kDay));
  d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{old});
  m->setNetworkChoice(kNetwork, u"normal"_s);
  EXPECT_EQ(remembered()->kind, u"normal"_s);
  EXPECT_EQ(remembered()->since, bench.now);
  // A choice pins for good, written as the distant future instead of a number of days.
  // AutoRules::choice() reads such an entry back as the menu id that made it.
  EXPECT_EQ(remembered()->pinnedUntil, shared::distantFuture());
  EXPECT_EQ(shared::AutoRules::choice(*remembered()), u"normal"_s);

  // "auto" removes only the pin. The network stays normal, the kind chosen last, and does not
  // return to the stealth it had at first.
  m->setNetworkChoice(kNetwork, u"auto"_s);
  EXPECT_EQ(remembered()->kind, u"normal"_s);
  EXPECT_FALSE(remembered()->pinnedUntil);
  EXPECT_EQ(m->autoNetworks().size(), 1);

  // An id the menu does not have changes nothing: neither the kind nor the missing pin may differ
  // from the state before.
  m->setNetworkChoice(kNetwork, u"bogus"_s);
  EXPECT_EQ(remembered()->kind, u"normal"_s);
  EXPECT_FALSE(remembered()->pinnedUntil);
  // A running connection is not touched.
  EXPECT_EQ(bench.tunnel->stops, 0);
}

}  // namespace model
