// How connect attempts fail, against a scripted service, tunnel and clock: the service's
// refusals, the next server and the move to stealth within a tap with the network's
// back-off, busy servers and their offers, tunnels that did not come up, the stealth
// suggestion, and the kept normal configuration with its start without the service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/vault_keys.h"
#include "shared/auto_mode.h"
#include "shared/config_store.h"

namespace model {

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

namespace {

// The three paths are what answer() sorts calls by. Each test scripts only the connect road and,
// where needed, the entitlement.
const QString kConnect = u"/v1/connect"_s;
const QString kEntitlement = u"/v1/me/entitlement"_s;
const QString kLocations = u"/v1/locations"_s;
// The network key under which entries are both stored and looked up again by remembered(). The
// model files the current network under the same string, so a fixture entry with another key would
// not steer its plan.
const QString kNetwork = u"other|none"_s;
// Seconds in a day, because the tests move the clock with addSecs; the one-day limits are probed a
// second to either side of it.
constexpr qint64 kDay = 86'400;

// Builds the body of a successful credentials answer. Only the id and the kind vary, so the same
// pair gives the same bytes, and tests can compare a vault entry with a fresh call. The
// two-argument arg() fills both places in one pass over the whole joined literal.
QByteArray answerBody(const QString& id, const QString& kind) {
  return u"{\"machineId\":\"m-1\",\"locationId\":\"%1\",\"kind\":\"%2\",\"countryCode\":\"NL\","
         u"\"city\":{\"en\":\"Amsterdam\"},\"issuedAt\":\"2026-12-01T10:00:00Z\","
         u"\"wireguard\":{\"address\":\"10.66.0.7/32\"}}"_s.arg(id, kind)
             .toUtf8();
}

// The serving entitlement with its feature flag on, which is what lets the model pick the server
// type from the remembered network. With plain servingEntitlement() a failed normal start never
// moves to stealth within the tap.
core::Entitlement autoEntitlement() {
  core::Entitlement e = servingEntitlement();
  e.features = core::Features{true};
  return e;
}

// Sets usedAt to the same moment as since and leaves the back-off, the next normal try and the pin
// at their defaults. A test that needs one of those sets it on the returned copy.
shared::AutoEntry entry(const char* kind, const QDateTime& since) {
  shared::AutoEntry e;
  e.network = kNetwork;
  e.kind = QString::fromUtf8(kind);
  e.since = since;
  e.usedAt = since;
  return e;
}

// Reads the requested row from a request body. A missing field becomes an empty string, so a
// malformed request shows up as a mismatch in the expected list and does not crash.
core::RowKey keyOf(const QJsonObject& body) {
  return {body.value(u"locationId"_s).toString(), body.value(u"kind"_s).toString()};
}

}  // namespace

class ConnectFailuresTest : public ::testing::Test {
 protected:
  // Fixes the language, since titles and toasts are compared with core::L() at the time of the
  // check, and routes every service call through answer(), so a test changes the script by setting
  // a hook.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
    bench.service.answer = [this](const Call& call) { return answer(call); };
  }

  core::Defaults& d() { return *bench.defaults; }

  // Makes a signed-in model that can connect at once. The bench is shared by all models of a test,
  // so stored settings, vault entries and recorded service calls carry over from one case to the
  // next, and loops clear what they count. In the default list nl-ams is the least loaded normal
  // row (0.2) and has a stealth twin, while tr-ist is the least loaded stealth row (0.1).
  std::unique_ptr<AppModel> model(
      std::optional<core::Entitlement> entitlement = servingEntitlement(),
      QList<core::Location> places = testing::locations({{"nl-ams", "normal", 0.2},
                                                         {"de-fra", "normal", 0.6},
                                                         {"nl-ams", "stealth", 0.3},
                                                         {"tr-ist", "stealth", 0.1}})) {
    bench.vault.set(vault::kDeviceId, QByteArray("dev-1"));
    bench.tunnel->ready = true;
    auto m = bench.make();
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setUser(someUser());
    m->setEntitlement(std::move(entitlement));
    m->setEntitlementAt(bench.now);
    m->setLocations(std::move(places));
    bench.calls.clear();
    // Kept for the helpers that reach private members. The caller owns the model and must keep the
    // returned pointer alive while it uses tunnelFailed(), busy() or tap().
    model_ = m.get();
    return m;
  }

  // Hooks run before the answer is returned, so a hook can change the model while its request is
  // still open. A locations request is never answered, so the model keeps the list that model()
  // gave it; an entitlement request is answered only when a test has set one.
  shared::Result answer(const Call& call) {
    if (call.path == kConnect) return onConnect(call);
    if (call.path.startsWith(kLocations) && onLocations) onLocations();
    if (call.path == kEntitlement) {
      if (onEntitlement) onEntitlement();
      if (entitlementAnswer) return okAnswer(*entitlementAnswer);
    }
    return api::fake::noAnswer();
  }
  // By default every credentials request succeeds.
  std::function<shared::Result(const Call&)> onConnect = [](const Call& call) {
    // Echoes the requested row back, so the started tunnel carries the id and kind that were asked
    // for and a test can tell from the start which request led to it.
    const core::RowKey row = keyOf(bodyOf(call));
    return api::fake::answer(200, answerBody(row.id, row.kind));
  };
  std::function<void()> onLocations;
  std::function<void()> onEntitlement;
  std::optional<core::Entitlement> entitlementAnswer;

  // The rows asked for, in order and with repeats: a resend to the same server appears twice,
  // which is how tests tell a resend from a move.
  [[nodiscard]] QList<core::RowKey> connects() const {
    QList<core::RowKey> out;
    for (const Call& c : bench.service.calls) {
      if (c.path == kConnect) out.push_back(keyOf(bodyOf(c)));
    }
    return out;
  }

  // Normal starts never come up; stealth starts come up at their first pause.
  void onlyStealthComesUp(AppModel& m) {
    // The pause hook looks at the latest start only. The check for connecting keeps it from
    // turning an attempt that has already ended, say by a disconnect, into a connection. It holds
    // a reference to the model, so it must be replaced before a later model sleeps on the same
    // bench.
    bench.onSleep = [this, &m] {
      const auto& starts = bench.tunnel->starts;
      if (!starts.isEmpty() && starts.back().result.kind == u"stealth" &&
          m.conn().is(Conn::Kind::connecting)) {
        m.setConn(Conn::connected());
      }
    };
  }

  // Waits for the attempt to end, then spins 5 ms more and looks again, because a continuation
  // that is still queued could put the model back to connecting. False means it never ended or
  // started again.
  bool settled(AppModel& m) {
    const bool done = spinUntil([&] { return !m.conn().is(Conn::Kind::connecting); });
    spinFor(5ms);
    return done && !m.conn().is(Conn::Kind::connecting);
  }

  // The private members, as the status and stop handling reach them.
  void tunnelFailed() { model_->tunnelFailed(); }
  QCoro::Task<> busy(QString code, core::RowKey failed, bool fromStop) {
    return model_->busy(std::move(code), std::move(failed), fromStop);
  }
  // The count and plan of the current tap, writable so that a test can enter busy() as if requests
  // had already been made.
  AppModel::Tap& tap() { return ::model::testing::ledger(*model_).tap; }

  // Reads the stored entry afresh at the bench's time, so it sees what the model wrote and not a
  // copy the test still holds.
  std::optional<shared::AutoEntry> remembered() {
    return shared::AutoMemory::entry(kNetwork, bench.now, d());
  }

  // Declared in the fixture, so it outlives the models, which are locals of the test bodies and
  // use its clock, service and tunnel.
  ModelBench bench;
  AppModel* model_ = nullptr;
};

// ---- The service's refusals ----

TEST_F(ConnectFailuresTest, EachServiceCodeEndsTheAttemptItsOwnWay) {
  // The entitlement here lacks the server type, so no code may lead to another server. Known
  // account problems end quietly as disconnected, others as an error, and only the time-out keeps
  // its own code as the error.
  const struct {
    const char* name;
    const char* code;
    Conn shown;
  } cases[] = {
      {"no plan", "NO_PLAN", Conn::disconnected()},
      {"revoked session", "SESSION_REVOKED", Conn::disconnected()},
      {"a shield code", "SHIELD_X", Conn::error(u"generic"_s)},
      {"a plain refusal", "VALIDATION_ERROR", Conn::error(u"generic"_s)},
      {"cost ceiling", "COST_CEILING_EXCEEDED", Conn::error(u"generic"_s)},
      {"an unknown code", "SOMETHING_NEW", Conn::error(u"connect.generic"_s)},
      {"a time-out without the server type", "PROVISION_TIMEOUT",
       Conn::error(u"PROVISION_TIMEOUT"_s)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    onConnect = [&c](const Call&) { return refused(409, c.code); };
    const auto m = model();
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settled(*m));
    EXPECT_EQ(m->conn(), c.shown);
    EXPECT_FALSE(m->offer());
    EXPECT_TRUE(bench.tunnel->starts.isEmpty());
    // Nothing else is tried: a time-out is resent once, and that is all.
    EXPECT_EQ(connects().size(), c.code == std::string_view("PROVISION_TIMEOUT") ? 2 : 1);
  }
}

// A rate limit is told in a toast and the attempt ends as disconnected, not as an error. Only the
// presence of a text is checked, not its wording.
TEST_F(ConnectFailuresTest, ARateLimitedRequestTellsTheWaitAndShowsNoError) {
  onConnect = [](const Call&) { return refused(429, "RATE_LIMITED", 90); };
  const auto m = model();
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settled(*m));
  EXPECT_EQ(m->conn(), Conn::disconnected());
  ASSERT_TRUE(m->toast());
  EXPECT_FALSE(m->toast()->isEmpty());
}

// The model starts with a serving entitlement, so the false value at the end can only have come
// from the refetch. The refetch has to finish before the error is shown, as the test reads both
// right after the attempt settles.
TEST_F(ConnectFailuresTest, AnExpiredPlanRefreshesTheEntitlementBeforeTheError) {
  onConnect = [](const Call&) { return refused(403, "PLAN_EXPIRED"); };
  core::Entitlement ended = servingEntitlement(false);
  ended.status = u"expired"_s;
  entitlementAnswer = ended;
  const auto m = model();
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settled(*m));
  EXPECT_EQ(m->conn(), Conn::error(u"PLAN_EXPIRED"_s));
  ASSERT_TRUE(m->entitlement());
  EXPECT_FALSE(m->entitlement()->serving);
}

TEST_F(ConnectFailuresTest, AUsedUpStealthAllowanceConnectsToTheFastestNormalLocation) {
  onConnect = [](const Call& call) {
    const core::RowKey row = keyOf(bodyOf(call));
    if (row.kind == u"stealth") return refused(403, "STEALTH_ALLOWANCE_USED");
    return api::fake::answer(200, answerBody(row.id, row.kind));
  };
  entitlementAnswer = servingEntitlement();
  const auto m = model();
  m->connectTo(rowKey("tr-ist", "stealth"));
  ASSERT_TRUE(spinUntil([&] { return bench.tunnel->starts.size() == 1; }));
  EXPECT_EQ(m->toast(), core::L(u"error.STEALTH_ALLOWANCE_USED.title"_s));
  EXPECT_EQ(connects(),
            (QList<core::RowKey>{rowKey("tr-ist", "stealth"), rowKey("nl-ams", "normal")}));
}

// After each await the model must check that its attempt is still the current one. Without that,
// the resumed code would show an error, make an offer or ask another server after the user has
// hung up.
TEST_F(ConnectFailuresTest, AWaitThatOutlivesItsAttemptChangesNothing) {
  // The user disconnects while the entitlement or the locations are being fetched.
  const struct {
    const char* name;
    const char* code;
    bool duringLocations;
  } cases[] = {
      {"expired plan", "PLAN_EXPIRED", false},
      {"stealth allowance", "STEALTH_ALLOWANCE_USED", false},
      {"busy server", "MACHINE_FULL", true},
      {"time-out with the server type", "PROVISION_TIMEOUT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    onConnect = [&c](const Call&) { return refused(409, c.code); };
    const auto m = model(autoEntitlement());
    // Called from inside answer(), so the disconnect falls exactly between sending the follow-up
    // request and its result.
    const auto hangUp = [&m] { m->disconnect(); };
    // Both hooks are set in each case, one of them to null, so a hook from the case before cannot
    // fire on a model that no longer exists.
    onLocations = c.duringLocations ? std::function<void()>(hangUp) : nullptr;
    onEntitlement = c.duringLocations ? nullptr : std::function<void()>(hangUp);
    m->connectTo(rowKey("nl-ams", "normal"));
    // A fixed wait, because the expected outcome is that nothing more happens; a late request or
    // state change needs time to show.
    spinFor(30ms);
    EXPECT_EQ(m->conn(), Conn::disconnected());
    EXPECT_FALSE(m->offer());
    EXPECT_FALSE(m->tryingStealth());
    // The time-out counts two because its one resend goes out before the locations are fetched, so
    // before the disconnect.
    EXPECT_EQ(connects().size(), c.code == std::string_view("PROVISION_TIMEOUT") ? 2 : 1);
  }
}

// ---- On within the tap ----

TEST_F(ConnectFailuresTest, ATimeOutWithTheServerTypeTriesTheNextFastestNormalLocation) {
  // Only nl-ams times out. It is asked twice, once as the resend, and then the model moves on.
  onConnect = [](const Call& call) {
    const core::RowKey row = keyOf(bodyOf(call));
    if (row.id == u"nl-ams") return refused(504, "PROVISION_TIMEOUT");
    return api::fake::answer(200, answerBody(row.id, row.kind));
  };
  // be-bru is listed before de-fra but carries more load (0.9 against 0.6), so a choice by list
  // order would fail the test.
  auto places = testing::locations({{"nl-ams", "normal", 0.2},
                                    {"be-bru", "normal", 0.9},
                                    {"de-fra", "normal", 0.6},
                                    {"nl-ams", "stealth", 0.3}});
  // The row gets a name in both languages so that the check on busyMovedFrom() shows the model
  // uses the bench's language, not English.
  places[0].city = core::LocalizedText{{u"en"_s, u"Amsterdam"_s}, {u"fa"_s, u"آمستردام"_s}};
  bench.lang = u"fa"_s;
  const auto m = model(autoEntitlement(), places);
  m->connectTo(std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return bench.tunnel->starts.size() == 1; }));
  EXPECT_EQ(connects(), (QList<core::RowKey>{rowKey("nl-ams", "normal"), rowKey("nl-ams", "normal"),
                                             rowKey("de-fra", "normal")}));
  EXPECT_EQ(m->busyMovedFrom(), u"آمستردام"_s);
  EXPECT_FALSE(m->tryingStealth());
}

// Each round makes the stealth entry due, lets the normal start fail and checks the new wait. The
// back-off counter picks the wait: 0 gives 1 day and becomes 1, 3 gives 30 days and becomes 4, and
// 4 stays at 30 days and becomes 5.
TEST_F(ConnectFailuresTest, NormalFirstFailingBacksTheNetworkOffAndMovesToStealth) {
  const auto m = model(autoEntitlement());
  onlyStealthComesUp(*m);
  auto stealth = entry("stealth", bench.now.addDays(-40));
  const qint64 waits[] = {1, 3, 7, 30, 30};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The next try is due: the plan is normal first again.
    stealth.nextNormalTry = bench.now.addSecs(-1);
    stealth.usedAt = bench.now;
    d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{stealth});
    bench.tunnel->starts.clear();
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settled(*m));
    EXPECT_EQ(m->conn(), Conn::connected());
    ASSERT_EQ(bench.tunnel->starts.size(), 2);
    EXPECT_EQ(bench.tunnel->starts[0].result.kind, u"normal"_s);
    // The twin in the same city is preferred: nl-ams is taken for stealth at load 0.3 although
    // tr-ist has 0.1.
    EXPECT_EQ(rowKey("nl-ams", "stealth"), (core::RowKey{bench.tunnel->starts[1].result.locationId,
                                                         bench.tunnel->starts[1].result.kind}));
    EXPECT_TRUE(m->tryingStealth());
    const auto now = remembered();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->nextNormalTry, bench.now.addSecs(waits[i] * kDay));
    EXPECT_EQ(now->backoff, i + 1);
    EXPECT_EQ(now->kind, u"stealth"_s);
    EXPECT_EQ(now->since, stealth.since);  // the rest of the entry stays
    // The entry is updated in place; a second one for the same network would make this 2.
    EXPECT_EQ(m->autoNetworks().size(), 1);
    // Carries the raised back-off into the next round. The clock then moves a minute, so an
    // expected time left over from the last round cannot match by chance.
    stealth = *now;
    bench.now = bench.now.addSecs(60);
  }
}

// The counter comes from stored settings and may hold any number. It is clamped both as an index
// into the waits and when raised: -5 acts as 0, so it gives 1 day and becomes 1, while 100 gives
// 30 days and stays 100.
TEST_F(ConnectFailuresTest, AnOutOfRangeBackoffIsClampedAndNeverWraps) {
  // Adding one to this value would overflow a signed integer, which is undefined in C++, so the
  // clamp has to come before the increment.
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  const struct {
    const char* name;
    qint64 backoff;
    qint64 waitDays;
    qint64 after;
  } cases[] = {
      {"negative", -5, 1, 1},
      {"past the list", 4, 30, 5},
      {"at the daemon's limit", 100, 30, 100},
      {"the largest", kMax, 30, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stealth = entry("stealth", bench.now.addDays(-40));
    stealth.backoff = c.backoff;
    stealth.nextNormalTry = bench.now.addSecs(-1);
    stealth.usedAt = bench.now;
    d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{stealth});
    const auto m = model(autoEntitlement());
    onlyStealthComesUp(*m);
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settled(*m));
    const auto now = remembered();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->nextNormalTry, bench.now.addSecs(c.waitDays * kDay));
    EXPECT_EQ(now->backoff, c.after);
  }
}

// Both entries call for a normal server first. The pin takes away the move to stealth, so the
// second request goes to de-fra, the next normal row by load, and two failed starts end the tap.
TEST_F(ConnectFailuresTest, ANormalPlanMovesToStealthOnlyWhenItMayFallBack) {
  auto pinned = entry("normal", bench.now.addDays(-10));
  pinned.pinnedUntil = shared::distantFuture();
  const struct {
    const char* name;
    shared::AutoEntry remembered;
    QList<core::RowKey> requests;
    Conn shown;
  } cases[] = {
      {"fallback allowed",
       entry("normal", bench.now.addDays(-10)),
       {rowKey("nl-ams", "normal"), rowKey("nl-ams", "stealth")},
       Conn::connected()},
      // A fastest pick still tries the next normal server; then the tap has asked twice.
      {"no fallback",
       pinned,
       {rowKey("nl-ams", "normal"), rowKey("de-fra", "normal")},
       Conn::error(u"local.SERVER_UNREACHABLE"_s)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{c.remembered});
    const auto m = model(autoEntitlement());
    onlyStealthComesUp(*m);
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settled(*m));
    EXPECT_EQ(connects(), c.requests);
    EXPECT_EQ(m->conn(), c.shown);
    // The memory is the normal-first plan's alone.
    EXPECT_EQ(remembered(), c.remembered);
  }
}

// A failed normal location with no stealth twin moves to the fastest stealth location,
// under either plan that may fall back, never to a normal server again.
TEST_F(ConnectFailuresTest, AMoveToStealthWithoutATwinGoesToTheFastestStealthLocation) {
  // A next try one second in the past makes the stealth entry due, which turns its plan into
  // normal first.
  auto due = entry("stealth", bench.now.addDays(-40));
  due.nextNormalTry = bench.now.addSecs(-1);
  const struct {
    const char* name;
    shared::AutoEntry remembered;
  } cases[] = {
      {"normal with fallback", entry("normal", bench.now.addDays(-10))},
      {"normal first", due},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.tunnel->starts.clear();
    d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{c.remembered});
    // nl-ams has no stealth row here. Of the two stealth rows tr-ist wins with 0.1 against 0.4,
    // and de-fra is present to show that another normal server is passed over.
    const auto m = model(autoEntitlement(), testing::locations({{"nl-ams", "normal", 0.2},
                                                                {"de-fra", "normal", 0.6},
                                                                {"se-sto", "stealth", 0.4},
                                                                {"tr-ist", "stealth", 0.1}}));
    onlyStealthComesUp(*m);
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settled(*m));
    EXPECT_EQ(connects(),
              (QList<core::RowKey>{rowKey("nl-ams", "normal"), rowKey("tr-ist", "stealth")}));
    EXPECT_EQ(m->conn(), Conn::connected());
    EXPECT_TRUE(m->tryingStealth());
  }
}

// The flag tells the model that this start will never come up, so it ends the attempt with one
// request and skips the move to stealth that the same plan makes when the flag is absent. It must
// also be removed, or it would condemn the next start as well.
TEST_F(ConnectFailuresTest, AVoidStartFailsAtOnceAndTheFlagGoes) {
  for (const bool voided : {false, true}) {
    SCOPED_TRACE(voided);
    bench.service.calls.clear();
    const auto m = model(autoEntitlement());
    onlyStealthComesUp(*m);
    // The tunnel side marks its start void as it hands it over.
    bench.tunnel->onStart = [&] {
      if (voided) d().set(core::keys::tunnelStartVoid, true);
    };
    m->connectTo(std::nullopt);
    ASSERT_TRUE(settled(*m));
    EXPECT_EQ(m->conn(), voided ? Conn::error(u"local.SERVER_UNREACHABLE"_s) : Conn::connected());
    EXPECT_EQ(connects().size(), voided ? 1 : 2);
    EXPECT_FALSE(d().contains(core::keys::tunnelStartVoid));
    // The hook refers to variables of this round, so it is dropped before they go out of scope.
    bench.tunnel->onStart = nullptr;
  }
}

// ---- Busy servers ----

TEST_F(ConnectFailuresTest, ABusyNormalServerMovesToStealthOnceThenAllAreBusy) {
  // Every server is full. The tap asks the normal row, moves once to its twin and stops, although
  // tr-ist was never asked; a tap does not walk through the whole list.
  onConnect = [](const Call&) { return refused(409, "MACHINE_FULL"); };
  const auto m = model(autoEntitlement(), testing::locations({{"nl-ams", "normal", 0.2},
                                                              {"nl-ams", "stealth", 0.3},
                                                              {"tr-ist", "stealth", 0.1}}));
  m->connectTo(std::nullopt);
  ASSERT_TRUE(settled(*m));
  EXPECT_EQ(connects(),
            (QList<core::RowKey>{rowKey("nl-ams", "normal"), rowKey("nl-ams", "stealth")}));
  EXPECT_TRUE(m->tryingStealth());
  EXPECT_EQ(m->conn(), Conn::error(u"local.ALL_BUSY"_s));
  EXPECT_FALSE(m->offer());
}

// With only one normal row there is nowhere else to go. When the user has set the type to normal,
// stealth is offered and not taken by itself. Without the feature the stored setting has no effect
// and no offer is made.
TEST_F(ConnectFailuresTest, ABusyNormalServerWithoutAnotherOffersStealthWhenItMayNotMove) {
  const auto places = testing::locations({{"nl-ams", "normal", 0.2}, {"nl-ams", "stealth", 0.3}});
  const struct {
    const char* name;
    const char* serverType;
    bool autoOn;
    std::optional<ConnectOffer> offer;
  } cases[] = {
      {"server type normal", "normal", true,
       ConnectOffer::connectStealth(rowKey("nl-ams", "stealth"))},
      {"without the server type", "auto", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    d().set(core::keys::serverType, QString::fromUtf8(c.serverType));
    onConnect = [](const Call&) { return refused(409, "MACHINE_FULL"); };
    const auto m = model(c.autoOn ? autoEntitlement() : servingEntitlement(), places);
    m->connectTo(rowKey("nl-ams", "normal"));
    ASSERT_TRUE(settled(*m));
    EXPECT_EQ(connects().size(), 1);
    EXPECT_EQ(m->conn(), Conn::error(u"local.ALL_BUSY"_s));
    EXPECT_EQ(m->offer(), c.offer);
    EXPECT_FALSE(m->tryingStealth());
  }
}

// The same report is handled in two ways. From a running tunnel that stopped, the user is only
// offered de-fra and no request goes out; from a refused request inside a tap, the model goes on
// by itself.
TEST_F(ConnectFailuresTest, ABusyReportFromARunningTunnelOffersAndNeverMoves) {
  const auto m = model(autoEntitlement(), testing::locations({{"nl-ams", "normal", 0.2},
                                                              {"de-fra", "normal", 0.4},
                                                              {"nl-ams", "stealth", 0.3}}));
  const struct {
    const char* name;
    bool fromStop;
    std::optional<ConnectOffer> offer;
  } cases[] = {
      {"from a stop", true, ConnectOffer::connectTo(rowKey("de-fra", "normal"))},
      {"from a request", false, std::nullopt},  // moves on to Frankfurt by itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    // busy() is entered directly, without connectTo(), so the tap has to be filled in by hand: one
    // request already made, under a normal plan that may fall back. A count left from the round
    // before would change what the tap may still do.
    tap() = AppModel::Tap{};
    tap().calls = 1;
    tap().plan = shared::AutoPlan::normal(true);
    m->setTargetIsFastest(true);
    // Runs the event loop until the coroutine is done, so that its follow-up requests are recorded
    // before the checks.
    QCoro::waitFor(busy(u"MACHINE_FULL"_s, rowKey("nl-ams", "normal"), c.fromStop));
    ASSERT_TRUE(settled(*m));
    EXPECT_EQ(m->offer(), c.offer);
    EXPECT_EQ(connects().isEmpty(), c.fromStop);
    if (c.fromStop) {
      EXPECT_EQ(m->conn(), Conn::error(u"MACHINE_FULL"_s));
    }
    m->disconnect();
  }
}

// Rows with a measured latency are compared by it, and load decides only when no candidate has
// been measured. The failed row itself and rows of the other kind are never candidates.
TEST_F(ConnectFailuresTest, TheBusyOfferPicksTheClosestThenTheLeastLoaded) {
  // fr-par and es-mad have the lowest load of the normal rows (0.1) but differ in their flags, and
  // no case expects either of them: the flags must rule a row out before load is compared.
  const auto places = testing::locations({{"nl-ams", "normal", 0.2},
                                          {"de-fra", "normal", 0.6},
                                          {"be-bru", "normal", 0.3},
                                          {"fr-par", "normal", 0.1, false},
                                          {"es-mad", "normal", 0.1, true, false, true},
                                          {"tr-ist", "stealth", 0.1}});
  const auto to = [](const char* id) { return ConnectOffer::connectTo(rowKey(id, "normal")); };
  const struct {
    const char* name;
    core::RowKey failed;
    QList<core::Location> all;
    QMap<core::RowKey, int> latency;
    // In the tie at 40, de-fra wins by standing first in the list although be-bru has less load
    // (0.3 against 0.6), so load is no tie-breaker for latency. In the third case only a stealth
    // row is measured, which does not help a failed normal one, so load picks be-bru.
    std::optional<ConnectOffer> offer;
  } cases[] = {
      {"a latency tie keeps list order",
       rowKey("nl-ams", "normal"),
       places,
       {{rowKey("de-fra", "normal"), 40}, {rowKey("be-bru", "normal"), 40}},
       to("de-fra")},
      {"the smaller latency",
       rowKey("nl-ams", "normal"),
       places,
       {{rowKey("de-fra", "normal"), 40}, {rowKey("be-bru", "normal"), 39}},
       to("be-bru")},
      {"unmeasured rows only by load",
       rowKey("nl-ams", "normal"),
       places,
       {{rowKey("tr-ist", "stealth"), 5}},
       to("be-bru")},
      {"no latencies: the smaller load", rowKey("be-bru", "normal"), places, {}, to("nl-ams")},
      {"a lone stealth row",
       rowKey("tr-ist", "stealth"),
       places,
       {},
       ConnectOffer::connectNormally()},
      {"a lone normal row",
       rowKey("nl-ams", "normal"),
       testing::locations({{"nl-ams", "normal"}, {"de-fra", "normal", 0.5, false}}),
       {},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A static function of its three arguments, so the cases need no model, clock or service.
    EXPECT_EQ(AppModel::busyOffer(c.failed, c.all, c.latency), c.offer);
  }
}

// ---- Tunnels that did not come up ----

TEST_F(ConnectFailuresTest, TwoQuickNormalFailuresSuggestStealthUntilTheUserDeclines) {
  const auto m = model();
  bench.tunnel->ready = true;
  const QDateTime start = bench.now;
  // Plays one failed normal attempt at a time counted from the start, not from the last call. The
  // old alert is cleared first, so the returned value speaks of this failure alone.
  const auto failAt = [&](qint64 seconds) {
    bench.now = start.addSecs(seconds);
    m->setAlert(std::nullopt);
    ::model::testing::ledger(*m).attemptKind = u"normal"_s;
    tunnelFailed();
    return m->alert().has_value();
  };
  EXPECT_FALSE(failAt(0));
  // 599 s after the first failure is still close enough to count as a pair.
  EXPECT_TRUE(failAt(599));
  EXPECT_EQ(m->alert()->title, core::L(u"stealth.suggest.title"_s));
  EXPECT_EQ(m->alert()->body, core::L(u"stealth.suggest.body"_s));
  ASSERT_EQ(m->alert()->actions.size(), 2);
  EXPECT_EQ(m->alert()->actions[0].label, core::L(u"common.yes"_s));
  EXPECT_EQ(m->alert()->actions[1].label, core::L(u"privacy.notNow"_s));
  // The suggestion uses up the failures that led to it. So the one at 1,000 s counts as a first,
  // although it comes only 401 s after the last.
  EXPECT_TRUE(::model::testing::ledger(*m).normalFailures.isEmpty());

  // 601 s apart: nothing, and a third replaces the older one.
  EXPECT_FALSE(failAt(1'000));
  EXPECT_FALSE(failAt(1'601));
  EXPECT_EQ(::model::testing::ledger(*m).normalFailures,
            (QList<QDateTime>{start.addSecs(1'000), start.addSecs(1'601)}));
  // 99 s after the failure at 1,601 s, so these two make the pair.
  EXPECT_TRUE(failAt(1'700));

  // Declined: quiet for a day.
  m->alert()->choose(1);
  EXPECT_EQ(d().get(core::keys::stealthSuggestNotNowAt), start.addSecs(1'700));
  EXPECT_FALSE(failAt(1'800));
  EXPECT_FALSE(failAt(1'900));
  EXPECT_FALSE(failAt(1'700 + kDay - 1));
  // Exactly one day after the answer the quiet ends. The alert needs a partner within the window,
  // and that is the failure one second earlier, so failures must be recorded during the quiet time
  // too.
  EXPECT_TRUE(failAt(1'700 + kDay));
  EXPECT_EQ(m->conn(), Conn::error(u"local.SERVER_UNREACHABLE"_s));
}

// Two failures ten seconds apart bring up the alert. Its first choice must switch stealth on
// before it connects, and the model is already connecting when choose() returns.
TEST_F(ConnectFailuresTest, TakingTheSuggestionTurnsStealthOnAndConnects) {
  const auto m = model();
  for (const qint64 at : {0, 10}) {
    bench.now = bench.now.addSecs(at);
    ::model::testing::ledger(*m).attemptKind = u"normal"_s;
    tunnelFailed();
  }
  ASSERT_TRUE(m->alert());
  m->alert()->choose(0);
  EXPECT_TRUE(m->stealthOn());
  EXPECT_EQ(m->conn(), Conn::connecting());
  ASSERT_TRUE(spinUntil([&] { return !bench.tunnel->starts.isEmpty(); }));
}

// Each case would otherwise raise the alert, as the two failures happen at the same clock time.
// What stops it is a state in which turning stealth on is either already done, not possible or not
// up to the user.
TEST_F(ConnectFailuresTest, NoSuggestionWhileStealthIsNoChoice) {
  const struct {
    const char* name;
    std::function<void(AppModel&, core::Entitlement&)> set;
  } cases[] = {
      {"stealth is on", [](AppModel& m, core::Entitlement&) { m.setStealthOn(true); }},
      {"allowance used up",
       [this](AppModel&, core::Entitlement& e) {
         e.stealth.exhausted = true;
         e.cycleEnd = bench.now.addDays(3);
       }},
      {"the server type decides",
       [](AppModel&, core::Entitlement& e) { e.features = core::Features{true}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::Entitlement e = servingEntitlement();
    const auto m = model();
    // Runs before setEntitlement(), because two of the cases change only the copy, which takes
    // effect when it is handed to the model.
    c.set(*m, e);
    m->setEntitlement(e);
    for (int i = 0; i < 2; ++i) {
      ::model::testing::ledger(*m).attemptKind = u"normal"_s;
      tunnelFailed();
    }
    EXPECT_FALSE(m->alert());
  }
}

// A kept configuration counts for about a month: 10 days old is offered, 31 is not. A normal
// answer kept from an ordinary connection serves as well, so the third case is offered in spite of
// its old prefetch.
TEST_F(ConnectFailuresTest, AFailedOfflineStealthStartOffersAKeptNormalConfiguration) {
  const struct {
    const char* name;
    std::optional<qint64> prefetchDaysAgo;
    std::optional<qint64> normalDaysAgo;  // stored by the connect road
    bool offered;
  } cases[] = {
      {"prefetched 10 days ago", 10, std::nullopt, true},
      {"prefetched 31 days ago", 31, std::nullopt, false},
      {"prefetched 31 days ago, a normal answer 2 days ago", 31, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store uses both the vault and the settings, so both are emptied. This comes before
    // model(), which puts the device id and the user's state back.
    bench.vault.values.clear();
    for (const QString& k : d().keys()) d().remove(k);
    if (c.prefetchDaysAgo) {
      ASSERT_TRUE(shared::ConfigStore::storePrefetch(bench.vault,
                                                     answerBody(u"de-fra"_s, u"normal"_s),
                                                     bench.now.addDays(-*c.prefetchDaysAgo), d()));
    }
    if (c.normalDaysAgo) {
      ASSERT_TRUE(shared::ConfigStore::store(bench.vault, u"be-bru"_s, u"normal"_s,
                                             answerBody(u"be-bru"_s, u"normal"_s),
                                             bench.now.addDays(-*c.normalDaysAgo), d()));
    }
    const auto m = model();
    ::model::testing::ledger(*m).offlineAttempt = ::model::testing::ledger(*m).attempt;
    ::model::testing::ledger(*m).attemptKind = u"stealth"_s;
    // The attempt is marked as started without the service, so the failure is reported as the
    // service being unreachable; an ordinary failed start gives SERVER_UNREACHABLE.
    tunnelFailed();
    EXPECT_EQ(m->conn(), Conn::error(u"local.API_UNREACHABLE"_s));
    EXPECT_EQ(m->offer(),
              c.offered ? std::optional(ConnectOffer::connectNormalServer()) : std::nullopt);
  }
}

// ---- The kept normal configuration ----

TEST_F(ConnectFailuresTest, APrefetchIsRenewedOnceADayWhileStealthRuns) {
  // The age is judged by the stored time alone, with a limit between 86,399 and 86,401 s. A
  // running normal connection fetches nothing, however old the stamp is.
  const struct {
    const char* name;
    const char* kind;
    std::optional<qint64> ageSeconds;
    bool fetched;
  } cases[] = {
      {"stealth, none kept", "stealth", std::nullopt, true},
      {"stealth, kept 86,399 s ago", "stealth", 86'399, false},
      {"stealth, kept 86,401 s ago", "stealth", 86'401, true},
      {"normal, kept long ago", "normal", 90 * kDay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.vault.values.clear();
    for (const QString& k : d().keys()) d().remove(k);
    const QDateTime before = c.ageSeconds ? bench.now.addSecs(-*c.ageSeconds) : QDateTime();
    // Only the time is stored and the vault stays empty, so a case that does not fetch shows that
    // the stamp is enough to hold the request back.
    if (c.ageSeconds) d().set(core::keys::prefetchAt, before);
    const auto m = model();
    // Only de-fra is measured, so the expected row is worked out below with the model's own
    // fastest() and not written into the test.
    m->setLatency({{rowKey("de-fra", "normal"), 20}});
    auto running = core::JSONDecoder::api().decode<core::ConnectResult>(
        answerBody(u"tr-ist"_s, QString::fromUtf8(c.kind)));
    ASSERT_TRUE(running);
    m->setResult(*running);
    QCoro::waitFor(m->prefetchNormal());
    if (c.fetched) {
      // The fastest normal location, by the model's own choice.
      const auto fastest = AppModel::fastest(m->locations(), u"normal"_s, m->latency());
      ASSERT_TRUE(fastest);
      EXPECT_EQ(connects(),
                QList<core::RowKey>{rowKey(fastest->locationId.toUtf8().constData(), "normal")});
      EXPECT_EQ(d().get(core::keys::prefetchAt), bench.now);
      // The prefetch has a vault entry of its own, apart from the entries named by location and
      // kind that connections start from.
      EXPECT_EQ(bench.vault.get(u"connect-prefetch-normal"_s),
                answerBody(fastest->locationId, u"normal"_s));
      EXPECT_EQ(m->result(), running);  // the running connection's record stays
    } else {
      EXPECT_TRUE(connects().isEmpty());
      // When nothing is fetched the stamp must stay as it was, or absent, since a new one would
      // put off the next real fetch by a day.
      EXPECT_EQ(d().get(core::keys::prefetchAt),
                c.ageSeconds ? std::optional(before) : std::nullopt);
    }
  }
}

// Taking the offer starts the tunnel from the vault. A prefetch still in date is used (29 days
// gives de-fra), otherwise a recent normal answer (be-bru), and with neither the attempt ends at
// once as unreachable.
TEST_F(ConnectFailuresTest, TheKeptNormalConfigurationStartsWithoutTheService) {
  const struct {
    const char* name;
    qint64 prefetchDaysAgo;
    std::optional<qint64> normalDaysAgo;
    std::optional<QString> started;
  } cases[] = {
      {"a 29-day prefetch", 29, std::nullopt, u"de-fra"_s},
      {"a 31-day prefetch, a 2-day answer", 31, 2, u"be-bru"_s},
      {"neither", 31, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.vault.values.clear();
    bench.tunnel->starts.clear();
    bench.service.calls.clear();
    for (const QString& k : d().keys()) d().remove(k);
    ASSERT_TRUE(shared::ConfigStore::storePrefetch(bench.vault,
                                                   answerBody(u"de-fra"_s, u"normal"_s),
                                                   bench.now.addDays(-c.prefetchDaysAgo), d()));
    if (c.normalDaysAgo) {
      ASSERT_TRUE(shared::ConfigStore::store(bench.vault, u"be-bru"_s, u"normal"_s,
                                             answerBody(u"be-bru"_s, u"normal"_s),
                                             bench.now.addDays(-*c.normalDaysAgo), d()));
    }
    const auto m = model();
    m->setOffer(ConnectOffer::connectNormalServer());
    m->takeOffer();
    if (!c.started) {
      EXPECT_EQ(m->conn(), Conn::error(u"local.API_UNREACHABLE"_s));
      // Gives a start that was wrongly queued time to appear before its absence is checked.
      spinFor(10ms);
      EXPECT_TRUE(bench.tunnel->starts.isEmpty());
      continue;
    }
    // Read before the loop runs again: takeOffer() itself sets the target and marks the attempt as
    // offline, and that mark later chooses the error.
    EXPECT_EQ(m->target(), (core::RowKey{*c.started, u"normal"_s}));
    EXPECT_FALSE(m->targetIsFastest());
    EXPECT_EQ(::model::testing::ledger(*m).offlineAttempt, ::model::testing::ledger(*m).attempt);
    // Never comes up: given up after 20 s, with nothing further tried.
    ASSERT_TRUE(settled(*m));
    ASSERT_EQ(bench.tunnel->starts.size(), 1);
    // A prefetch is started under the regular name for its location, so it has to be copied there
    // from its own entry first; the next check confirms that the bytes arrived unchanged.
    EXPECT_EQ(bench.tunnel->starts[0].configRef, u"connect-%1-normal"_s.arg(*c.started));
    EXPECT_EQ(bench.vault.get(bench.tunnel->starts[0].configRef),
              answerBody(*c.started, u"normal"_s));
    EXPECT_EQ(d().get(core::keys::lastConfig(u"normal"_s)), *c.started);
    EXPECT_EQ(bench.sleeps.back(), 20s);
    // Giving up must also stop the tunnel, or it might still come up after the error has been
    // shown.
    EXPECT_EQ(bench.tunnel->stops, 1);
    EXPECT_EQ(m->conn(), Conn::error(u"local.API_UNREACHABLE"_s));
    EXPECT_FALSE(m->offer());
    EXPECT_TRUE(connects().isEmpty());
    // No plan for further tries is left behind, as this road has no second server to go to.
    EXPECT_FALSE(d().contains(core::keys::startPlan));
    EXPECT_FALSE(m->stillTrying());
    // The tunnel is shared by the cases, and the count would otherwise read 2 in the next one.
    bench.tunnel->stops = 0;
  }
}

// The 20 s wait resumes after its attempt has ended. It must then leave the tunnel and the state
// alone: a late stop could hit a newer connection, and a late error would cover the user's
// disconnect.
TEST_F(ConnectFailuresTest, ANewTapDuringTheWaitSilencesTheKeptStart) {
  ASSERT_TRUE(shared::ConfigStore::storePrefetch(bench.vault, answerBody(u"de-fra"_s, u"normal"_s),
                                                 bench.now.addDays(-1), d()));
  const auto m = model();
  bench.onSleep = [&] {
    // Acts only on the give-up wait, so the disconnect falls inside it and not in another pause.
    if (bench.sleeps.back() == 20s) m->disconnect();
  };
  m->setOffer(ConnectOffer::connectNormalServer());
  m->takeOffer();
  ASSERT_TRUE(spinUntil([&] { return !bench.sleeps.empty(); }));
  spinFor(10ms);
  EXPECT_EQ(bench.tunnel->starts.size(), 1);
  EXPECT_EQ(bench.tunnel->stops, 0);
  EXPECT_EQ(m->conn(), Conn::disconnected());
}

}  // namespace model
