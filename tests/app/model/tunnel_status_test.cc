// The tunnel's status reports against a scripted tunnel, service and clock: the
// connection state they lead to, a fresh connection's bookkeeping, the statistics loop
// and its counters, and the stop codes the tunnel side leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/vault_keys.h"
#include "shared/config_store.h"

namespace model {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using api::fake::Call;
using core::TunnelStatus;
using testing::bodyOf;
using testing::FakeTunnel;
using testing::ModelBench;
using testing::okAnswer;
using testing::rowKey;
using testing::servingEntitlement;
using testing::someUser;
using testing::spinFor;
using testing::spinUntil;

namespace {

const QString kConnect = u"/v1/connect"_s;
const QString kEntitlement = u"/v1/me/entitlement"_s;
const QString kLocations = u"/v1/locations"_s;
const QString kReissue = u"/v1/me/devices/dev-1/connect-token"_s;

QByteArray answerBody(const QString& id, const QString& kind) {
  return u"{\"machineId\":\"m-1\",\"locationId\":\"%1\",\"kind\":\"%2\",\"countryCode\":\"NL\","
         u"\"city\":{\"en\":\"Amsterdam\"},\"issuedAt\":\"2026-12-01T10:00:00Z\","
         u"\"wireguard\":{\"address\":\"10.66.0.7/32\"}}"_s.arg(id, kind)
             .toUtf8();
}

core::ConnectResult result(const QString& id, const QString& kind) {
  return core::JSONDecoder::api().decode<core::ConnectResult>(answerBody(id, kind)).value();
}

// Lets the statistics loop take its turns one at a time: the pause after turn i ends
// once `allowed` reaches i.
struct Stepper {
  int allowed = 0;
  int waits = 0;
};

QCoro::Task<> pass(std::shared_ptr<Stepper> stepper) {
  const int mine = ++stepper->waits;
  while (stepper->allowed < mine) co_await QCoro::sleepFor(1ms);
}

}  // namespace

class TunnelStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
    bench.tick = [s = stepper](std::chrono::milliseconds) { return pass(s); };
    bench.service.answer = [this](const Call& call) { return answer(call); };
  }

  void TearDown() override {
    // Loops still parked finish, so that none outlives the test.
    stepper->allowed = INT_MAX;
    spinFor(5ms);
  }

  core::Defaults& d() { return *bench.defaults; }

  std::unique_ptr<AppModel> model() {
    bench.vault.set(vault::kDeviceId, QByteArray("dev-1"));
    bench.tunnel->ready = true;
    auto m = bench.make();
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setUser(someUser());
    m->setEntitlement(servingEntitlement());
    m->setEntitlementAt(bench.now);
    m->setLocations(testing::locations(
        {{"nl-ams", "normal", 0.2}, {"de-fra", "normal", 0.6}, {"nl-ams", "stealth", 0.3}}));
    bench.calls.clear();
    return m;
  }

  shared::Result answer(const Call& call) {
    if (call.path == kConnect) {
      const QJsonObject body = bodyOf(call);
      return api::fake::answer(200, answerBody(body.value(u"locationId"_s).toString(),
                                               body.value(u"kind"_s).toString()));
    }
    if (call.path == kReissue) {
      if (onReissue) onReissue();
      return reissue;
    }
    if (call.path == kEntitlement && entitlementAnswer) return okAnswer(*entitlementAnswer);
    return api::fake::noAnswer();
  }
  shared::Result reissue = api::fake::answer(200, R"({"connectToken":"tok-2"})");
  std::function<void()> onReissue;
  std::optional<core::Entitlement> entitlementAnswer;

  // Runs the loop until it has taken `n` turns in all and waits after the last.
  void turns(int n) {
    stepper->allowed = n - 1;
    ASSERT_TRUE(spinUntil([&] { return stepper->waits >= n; })) << "turn " << n;
    spinFor(2ms);
  }

  [[nodiscard]] int count(const QString& path) const { return bench.service.count(path); }
  [[nodiscard]] int callsOf(const char* name) const {
    return static_cast<int>(bench.callNames().count(QString::fromUtf8(name)));
  }
  [[nodiscard]] int connects() const { return count(kConnect); }

  // A tunnel of this attempt that started and is now coming up.
  void connecting(AppModel& m) {
    m.setConn(Conn::connecting());
    m.tunnelChanged(TunnelStatus::connecting);
  }

  ModelBench bench;
  std::shared_ptr<Stepper> stepper = std::make_shared<Stepper>();
};

// ---- The state table ----

TEST_F(TunnelStatusTest, EachReportMovesTheConnectionAsTheTableSays) {
  const Conn error = Conn::error(u"MACHINE_FULL"_s);
  const Conn invalid = Conn::error(u"local.VPN_PERMISSION"_s);
  const struct Case {
    Conn before;
    TunnelStatus status;
    Conn after;
    bool fresh = false;
    bool armed = false;  // the tunnel side's reconnect rule is in force
  } cases[] = {
      {Conn::disconnected(), TunnelStatus::connecting, Conn::connecting()},
      {Conn::disconnected(), TunnelStatus::connected, Conn::connected(), true},
      {Conn::disconnected(), TunnelStatus::reasserting, Conn::reasserting()},
      {Conn::disconnected(), TunnelStatus::disconnecting, Conn::disconnected()},
      {Conn::disconnected(), TunnelStatus::disconnected, Conn::disconnected()},
      {Conn::disconnected(), TunnelStatus::invalid, invalid},
      {Conn::connecting(), TunnelStatus::connecting, Conn::connecting()},
      {Conn::connecting(), TunnelStatus::connected, Conn::connected(), true},
      {Conn::connecting(), TunnelStatus::reasserting, Conn::connecting()},
      {Conn::connecting(), TunnelStatus::disconnecting, Conn::connecting()},
      // The tunnel side has not reported this attempt's start: its timers decide.
      {Conn::connecting(), TunnelStatus::disconnected, Conn::connecting()},
      {Conn::connecting(), TunnelStatus::invalid, invalid},
      {Conn::connected(), TunnelStatus::connecting, Conn::connected()},
      {Conn::connected(), TunnelStatus::connected, Conn::connected()},
      {Conn::connected(), TunnelStatus::reasserting, Conn::reasserting()},
      {Conn::connected(), TunnelStatus::disconnecting, Conn::disconnecting()},
      {Conn::connected(), TunnelStatus::disconnected, Conn::disconnected()},
      {Conn::connected(), TunnelStatus::invalid, invalid},
      {Conn::reasserting(), TunnelStatus::connecting, Conn::reasserting()},
      {Conn::reasserting(), TunnelStatus::connected, Conn::connected(), true},
      {Conn::reasserting(), TunnelStatus::reasserting, Conn::reasserting()},
      {Conn::reasserting(), TunnelStatus::disconnecting, Conn::disconnecting()},
      {Conn::reasserting(), TunnelStatus::disconnected, Conn::disconnected()},
      {Conn::reasserting(), TunnelStatus::invalid, invalid},
      {Conn::disconnecting(), TunnelStatus::connecting, Conn::disconnecting()},
      {Conn::disconnecting(), TunnelStatus::connected, Conn::disconnecting()},
      {Conn::disconnecting(), TunnelStatus::reasserting, Conn::disconnecting()},
      {Conn::disconnecting(), TunnelStatus::disconnecting, Conn::disconnecting()},
      {Conn::disconnecting(), TunnelStatus::disconnected, Conn::disconnected()},
      {Conn::disconnecting(), TunnelStatus::invalid, invalid},
      {error, TunnelStatus::connecting, error},
      {error, TunnelStatus::connecting, Conn::connecting(), false, true},
      {error, TunnelStatus::connected, error},
      {error, TunnelStatus::reasserting, error},
      {error, TunnelStatus::disconnecting, error},
      {error, TunnelStatus::disconnected, error},
      {error, TunnelStatus::invalid, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        QStringLiteral("%1 + %2")
            .arg(QVariant::fromValue(c.before.kind()).toString(), core::tunnelStatusWord(c.status))
            .toStdString());
    const auto m = model();
    if (c.armed) d().set(core::keys::onDemandArmed, true);
    m->setConn(c.before);
    m->setTryingStealth(true);  // a fresh connection's automatic-mode bookkeeping clears it
    m->tunnelChanged(c.status);
    EXPECT_EQ(m->conn(), c.after);
    EXPECT_EQ(m->tryingStealth(), !c.fresh);
    EXPECT_EQ(m->connectedAt().has_value(), c.fresh);
    d().remove(core::keys::onDemandArmed);
  }
}

TEST_F(TunnelStatusTest, AConnectionReassertedKeepsItsTimeCountersAndLoop) {
  const auto m = model();
  d().set(core::keys::tunnelRow, u"nl-ams|normal"_s);
  bench.tunnel->upSince = bench.now.addSecs(-30);
  bench.tunnel->readings = {core::TunnelCounters{1'000, 2'000}};
  m->tunnelChanged(TunnelStatus::connected);
  turns(1);
  ASSERT_EQ(m->up(), 1'000);
  // The fresh connection refreshes the account once (a request the client may resend).
  ASSERT_TRUE(spinUntil([&] { return count(kEntitlement) > 0; }));
  spinFor(5ms);
  const int refreshes = count(kEntitlement);

  bench.now = bench.now.addSecs(60);
  m->tunnelChanged(TunnelStatus::reasserting);
  EXPECT_EQ(m->conn(), Conn::reasserting());
  m->setTryingStealth(true);
  m->tunnelChanged(TunnelStatus::connected);
  turns(3);
  EXPECT_EQ(m->conn(), Conn::connected());
  EXPECT_EQ(m->connectedAt(), bench.now.addSecs(-90));
  EXPECT_EQ(m->up(), 1'000);
  EXPECT_EQ(m->down(), 2'000);
  // The same loop went on; no second one started, nothing was asked again.
  EXPECT_EQ(bench.tunnel->counterReads, 3);
  EXPECT_EQ(count(kEntitlement), refreshes);
  EXPECT_EQ(bench.permissionRequests, 1);
  EXPECT_TRUE(m->tryingStealth());  // no second fresh connection
}

TEST_F(TunnelStatusTest, AConnectedReportOverAnErrorOnlyArms) {
  const auto m = model();
  m->setOnDemand(true);
  bench.tunnel->state = TunnelStatus::connected;
  spinFor(2ms);
  const int arms = bench.tunnel->arms;
  m->setConn(Conn::error(u"local.SERVER_UNREACHABLE"_s));
  m->setTryingStealth(true);
  m->tunnelChanged(TunnelStatus::connected);
  spinFor(2ms);
  EXPECT_EQ(bench.tunnel->arms, arms + 1);
  EXPECT_EQ(m->conn(), Conn::error(u"local.SERVER_UNREACHABLE"_s));
  EXPECT_FALSE(m->connectedAt());
  EXPECT_TRUE(m->tryingStealth());
}

// ---- A fresh connection ----

TEST_F(TunnelStatusTest, ATunnelFoundRunningAtLaunchIsAFreshConnection) {
  const auto m = model();
  const QByteArray body = answerBody(u"de-fra"_s, u"normal"_s);
  ASSERT_TRUE(
      shared::ConfigStore::store(bench.vault, u"de-fra"_s, u"normal"_s, body, bench.now, d()));
  d().set(core::keys::tunnelRow, u"de-fra|normal"_s);
  m->setRecents({rowKey("nl-ams", "normal")});
  const QDateTime since = bench.now.addSecs(-3'600);
  bench.tunnel->upSince = since;
  bench.tunnel->protocol = u"wireguard"_s;
  bench.tunnel->readings = {core::TunnelCounters{5, 6}};
  m->setUp(77);
  m->setUpRate(3);

  m->tunnelChanged(TunnelStatus::connected);
  EXPECT_EQ(m->conn(), Conn::connected());
  EXPECT_EQ(m->connectedAt(), since);
  EXPECT_EQ(m->up(), 0);
  EXPECT_EQ(m->upRate(), 0);
  EXPECT_EQ(m->upProtocol(), u"wireguard"_s);
  ASSERT_TRUE(m->result());
  EXPECT_EQ(m->result()->locationId, u"de-fra"_s);
  EXPECT_EQ(m->recents(),
            (QList<core::RowKey>{rowKey("de-fra", "normal"), rowKey("nl-ams", "normal")}));
  EXPECT_TRUE(d().value(core::keys::notificationsAsked));
  EXPECT_EQ(bench.permissionRequests, 1);
  // The loop runs and reads the counters.
  turns(1);
  EXPECT_EQ(m->up(), 5);
  EXPECT_EQ(m->down(), 6);
  // The account data follows: the entitlement, forced.
  EXPECT_TRUE(spinUntil([&] { return count(kEntitlement) > 0; }));
}

TEST_F(TunnelStatusTest, RecentsPutTheNewRowFirstAndKeepThree) {
  const struct {
    const char* row;
    QList<core::RowKey> after;
  } cases[] = {
      {"b", {rowKey("b", "normal"), rowKey("a", "normal"), rowKey("c", "normal")}},
      {"d", {rowKey("d", "normal"), rowKey("a", "normal"), rowKey("b", "normal")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const auto m = model();
    m->setRecents({rowKey("a", "normal"), rowKey("b", "normal"), rowKey("c", "normal")});
    m->setResult(result(QString::fromUtf8(c.row), u"normal"_s));
    d().set(core::keys::tunnelRow, QString::fromUtf8(c.row) + u"|normal"_s);
    m->setConn(Conn::connecting());
    m->tunnelChanged(TunnelStatus::connected);
    EXPECT_EQ(m->recents(), c.after);
    EXPECT_EQ(d().codable<QList<core::RowKey>>(core::keys::recents), c.after);
  }
}

TEST_F(TunnelStatusTest, NotificationsAreAskedForOnceEver) {
  const auto m = model();
  for (int i = 0; i < 2; ++i) {
    m->setConn(Conn::connecting());
    m->tunnelChanged(TunnelStatus::connected);
    m->tunnelChanged(TunnelStatus::disconnected);
  }
  EXPECT_EQ(bench.permissionRequests, 1);
  // Nor by a later run of the application.
  const auto again = model();
  again->tunnelChanged(TunnelStatus::connected);
  EXPECT_EQ(bench.permissionRequests, 1);
}

TEST_F(TunnelStatusTest, PreferencesChangedWhileConnectingAreReappliedOnceUp) {
  for (const bool killSwitch : {false, true}) {
    SCOPED_TRACE(killSwitch);
    const auto m = model();
    bench.tunnel->reapplies = 0;
    m->setConn(Conn::connecting());
    if (killSwitch) {
      m->setKillSwitch(true);
    } else {
      m->setDirectSites(false);
    }
    EXPECT_EQ(bench.tunnel->reapplies, 0);
    m->tunnelChanged(TunnelStatus::connected);
    EXPECT_EQ(bench.tunnel->reapplies, 1);
    m->tunnelChanged(TunnelStatus::reasserting);
    m->setConnectedAt(std::nullopt);  // a fresh connection again, but nothing is stale
    m->tunnelChanged(TunnelStatus::connected);
    EXPECT_EQ(bench.tunnel->reapplies, 1);
  }
}

// ---- A tunnel that goes down ----

TEST_F(TunnelStatusTest, ADownReportBeforeThisAttemptsTunnelBeganIsIgnored) {
  const auto m = model();
  m->tunnelChanged(TunnelStatus::connecting);  // an earlier start reported itself
  m->connectTo(std::nullopt);                  // a new tap, not yet reported
  m->tunnelChanged(TunnelStatus::disconnected);
  EXPECT_EQ(m->conn(), Conn::connecting());
  // Once this attempt's start is reported, its end is its failure.
  m->tunnelChanged(TunnelStatus::connecting);
  m->tunnelChanged(TunnelStatus::disconnected);
  EXPECT_EQ(m->conn(), Conn::error(u"local.SERVER_UNREACHABLE"_s));
}

TEST_F(TunnelStatusTest, ABusyServerWhileConnectingStaysConnectingAndReachesTheBusyHandling) {
  const auto m = model();
  m->setResult(result(u"nl-ams"_s, u"normal"_s));
  connecting(*m);
  d().set(core::keys::tunnelStopReason, u"MACHINE_FULL"_s);
  m->tunnelChanged(TunnelStatus::disconnected);
  EXPECT_EQ(m->conn(), Conn::connecting());
  EXPECT_FALSE(d().contains(core::keys::tunnelStopReason));
  // Without the automatic type the busy handling offers the other normal location.
  ASSERT_TRUE(spinUntil([&] { return !m->conn().is(Conn::Kind::connecting); }));
  EXPECT_EQ(m->conn(), Conn::error(u"MACHINE_FULL"_s));
  EXPECT_EQ(m->offer(), ConnectOffer::connectTo(rowKey("de-fra", "normal")));
}

TEST_F(TunnelStatusTest, ARevokedTokenWhileConnectedDisconnectsDisarmsAndConnectsAgain) {
  const auto m = model();
  m->setConn(Conn::connecting());
  m->tunnelChanged(TunnelStatus::connected);
  d().set(core::keys::tunnelStopReason, u"TOKEN_INVALID"_s);
  m->tunnelChanged(TunnelStatus::disconnected);
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_FALSE(m->connectedAt());
  EXPECT_FALSE(d().contains(core::keys::tunnelStopReason));
  ASSERT_TRUE(spinUntil([&] { return connects() == 1; }));
  EXPECT_GE(bench.tunnel->disarms, 1);
  EXPECT_EQ(count(kReissue), 1);
  EXPECT_EQ(bench.vault.values.value(u"connect-token"_s), "tok-2");
  // A new tap with the automatic choice.
  ASSERT_EQ(callsOf("connectTo"), 1);
  EXPECT_TRUE(bench.calls[bench.callNames().indexOf(u"connectTo"_s)].args.isEmpty());
}

TEST_F(TunnelStatusTest, ADownReportWhileDownDisarmsOnlyWithAReasonOrHold) {
  const struct {
    const char* name;
    const char* stopReason;
    const char* hold;
    int disarms;
  } cases[] = {
      {"nothing stored", nullptr, nullptr, 0},
      {"a reason", "PLAN_EXPIRED", nullptr, 1},
      {"a hold", nullptr, "USER", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = model();
    bench.tunnel->disarms = 0;
    if (c.stopReason) d().set(core::keys::tunnelStopReason, QString::fromUtf8(c.stopReason));
    if (c.hold) d().set(core::keys::onDemandHold, QString::fromUtf8(c.hold));
    m->tunnelChanged(TunnelStatus::disconnected);
    spinFor(3ms);
    EXPECT_EQ(bench.tunnel->disarms, c.disarms);
    EXPECT_EQ(m->conn(), Conn::disconnected());
    // The reason stays for the next refresh.
    EXPECT_EQ(d().contains(core::keys::tunnelStopReason), c.stopReason != nullptr);
    d().remove(core::keys::tunnelStopReason);
    d().remove(core::keys::onDemandHold);
  }
}

TEST_F(TunnelStatusTest, TheTunnelSidesOwnAttemptEndsQuietlyUnderOnDemand) {
  const auto m = model();
  d().set(core::keys::onDemandArmed, true);
  m->setConn(Conn::error(u"local.SERVER_UNREACHABLE"_s));
  m->tunnelChanged(TunnelStatus::connecting);
  ASSERT_EQ(m->conn(), Conn::connecting());
  d().set(core::keys::tunnelStopReason, u"ACCOUNT_BLOCKED"_s);
  m->tunnelChanged(TunnelStatus::disconnected);
  EXPECT_EQ(m->conn(), Conn::disconnected());
  // Its reason is still shown.
  EXPECT_TRUE(spinUntil([&] { return m->blocked(); }));
}

// ---- The statistics loop ----

TEST_F(TunnelStatusTest, RatesAreTheDifferenceOfTwoSamplesAndNeverNegative) {
  const auto m = model();
  bench.tunnel->readings = {core::TunnelCounters{1'000, 10}, core::TunnelCounters{1'500, 30},
                            std::nullopt, core::TunnelCounters{200, 40}};
  m->setConn(Conn::connecting());
  m->tunnelChanged(TunnelStatus::connected);
  turns(1);  // the first sample only records
  EXPECT_EQ(m->up(), 1'000);
  EXPECT_EQ(m->upRate(), 0);
  turns(2);
  EXPECT_EQ(m->upRate(), 500);
  EXPECT_EQ(m->downRate(), 20);
  turns(3);  // no counters: all stays
  EXPECT_EQ(m->up(), 1'500);
  EXPECT_EQ(m->upRate(), 500);
  turns(4);  // the counter went back: the new base, no negative rate
  EXPECT_EQ(m->up(), 200);
  EXPECT_EQ(m->upRate(), 0);
  EXPECT_EQ(m->downRate(), 10);
}

TEST_F(TunnelStatusTest, WithoutAVisibleWindowTheLoopOnlyWaitsAndStartsSamplingAfresh) {
  const auto m = model();
  bench.tunnel->readings = {core::TunnelCounters{100, 0}, core::TunnelCounters{400, 0},
                            core::TunnelCounters{500, 0}};
  m->setConn(Conn::connecting());
  m->tunnelChanged(TunnelStatus::connected);
  turns(1);
  m->setActive(false);
  // The tunnel side starts a try and leaves a notice meanwhile.
  d().set(core::keys::tunnelTrying, true);
  d().set(core::keys::tunnelNotice, u"STEALTH_SWITCH"_s);
  turns(3);
  EXPECT_EQ(bench.tunnel->counterReads, 1);
  // Hidden turns still follow the try, but take no notice.
  EXPECT_TRUE(m->trying());
  EXPECT_TRUE(d().contains(core::keys::tunnelNotice));
  m->setActive(true);
  turns(4);  // after the pause a sample only records again
  EXPECT_EQ(m->up(), 400);
  EXPECT_EQ(m->upRate(), 0);
  EXPECT_FALSE(d().contains(core::keys::tunnelNotice));
  EXPECT_EQ(m->toast(), core::L(u"error.STEALTH_ALLOWANCE_USED.title"_s));
  turns(5);
  EXPECT_EQ(m->upRate(), 100);
}

TEST_F(TunnelStatusTest, EverySixtiethVisibleTurnRefreshesTheAccountWithoutForce) {
  const auto m = model();
  m->setEntitlementAt(bench.now.addSecs(-3'600));
  m->setConn(Conn::connecting());
  m->tunnelChanged(TunnelStatus::connected);
  // Hidden turns do not count; turns without counters do.
  m->setActive(false);
  turns(10);
  m->setActive(true);
  ASSERT_TRUE(spinUntil([&] { return count(kEntitlement) > 0; }));  // the fresh one, forced
  spinFor(5ms);
  const int entitlements = count(kEntitlement);
  const int locations = count(kLocations);
  turns(10 + 59);
  EXPECT_EQ(count(kEntitlement), entitlements);
  EXPECT_EQ(count(kLocations), locations);
  turns(10 + 60);
  EXPECT_GT(count(kEntitlement), entitlements);
  EXPECT_GT(count(kLocations), locations);
}

TEST_F(TunnelStatusTest, ANewFreshConnectionReplacesTheLoopAndADownReportEndsIt) {
  const auto m = model();
  m->setConn(Conn::connecting());
  m->tunnelChanged(TunnelStatus::connected);
  turns(2);
  EXPECT_EQ(bench.tunnel->counterReads, 2);
  // A second fresh connection: one loop only, counting afresh.
  m->tunnelChanged(TunnelStatus::reasserting);
  m->setConnectedAt(std::nullopt);
  m->tunnelChanged(TunnelStatus::connected);
  // The old loop ends at its pause; the new one takes turns 3 to 11 alone.
  turns(11);
  EXPECT_EQ(bench.tunnel->counterReads, 11);
  m->tunnelChanged(TunnelStatus::disconnected);
  stepper->allowed = 100;
  spinFor(20ms);
  EXPECT_EQ(bench.tunnel->counterReads, 11);
  EXPECT_EQ(stepper->waits, 11);
  EXPECT_EQ(m->conn(), Conn::disconnected());
}

// The application ends: a loop paused on the model's own timer, or one waiting on the
// tunnel (which it holds), ends with the model, and the tunnel is closed once.
TEST_F(TunnelStatusTest, AModelThatGoesEndsItsLoopWhereverItWaits) {
  for (const bool onTunnel : {false, true}) {
    SCOPED_TRACE(onTunnel ? "on the tunnel" : "on its timer");
    bench.tunnel = std::make_shared<FakeTunnel>();
    bench.tick = nullptr;
    bench.tunnel->holdCounters = onTunnel;
    auto m = model();
    m->setConn(Conn::connecting());
    m->tunnelChanged(TunnelStatus::connected);
    ASSERT_TRUE(spinUntil([&] { return bench.tunnel->counterReads == 1; }));
    spinFor(2ms);
    // The model's own hold and, waiting on the tunnel, the loop's.
    EXPECT_EQ(bench.tunnel.use_count(), onTunnel ? 3 : 2);
    m.reset();
    EXPECT_EQ(bench.tunnel->closes, 1);
    // Nothing holds the tunnel but the test: no task of the model waits any more.
    EXPECT_EQ(bench.tunnel.use_count(), 1);
    spinFor(5ms);
    EXPECT_EQ(bench.tunnel->counterReads, 1);
  }
}

TEST_F(TunnelStatusTest, AnInvalidStatusIsAPermissionError) {
  const auto m = model();
  m->setConn(Conn::connected());
  m->tunnelChanged(TunnelStatus::invalid);
  EXPECT_EQ(m->conn(), Conn::error(u"local.VPN_PERMISSION"_s));
}

// ---- The running configuration ----

TEST_F(TunnelStatusTest, TheRunningResultComesFromTheRowTheCurrentOneOrTheNewestCached) {
  const QByteArray fra = answerBody(u"de-fra"_s, u"normal"_s);
  const QByteArray ist = answerBody(u"tr-ist"_s, u"stealth"_s);
  const auto store = [&](const char* id, const char* kind, const QByteArray& body) {
    ASSERT_TRUE(shared::ConfigStore::store(bench.vault, QString::fromUtf8(id),
                                           QString::fromUtf8(kind), body, bench.now, d()));
  };
  store("de-fra", "normal", fra);
  store("tr-ist", "stealth", ist);
  const core::ConnectResult ams = result(u"nl-ams"_s, u"normal"_s);
  const struct {
    const char* name;
    std::optional<QString> row;
    std::optional<core::ConnectResult> current;
    const char* kind;
    const char* expected;  // its location id; nullptr: none
  } cases[] = {
      {"the current one is the row", u"nl-ams|normal"_s, ams, "normal", "nl-ams"},
      {"the row's cached answer", u"de-fra|normal"_s, ams, "normal", "de-fra"},
      {"an empty piece dropped", u"de-fra||normal"_s, ams, "normal", "de-fra"},
      {"a row with nothing cached", u"be-bru|normal"_s, ams, "normal", "nl-ams"},
      {"no row: the current one", std::nullopt, ams, "stealth", "nl-ams"},
      {"three pieces count as none", u"a|b|c"_s, std::nullopt, "stealth", "tr-ist"},
      {"nothing: the newest of the kind", std::nullopt, std::nullopt, "stealth", "tr-ist"},
      {"none of the kind: normal", std::nullopt, std::nullopt, "other", "de-fra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = AppModel::runningResult(c.row, c.current, QString::fromUtf8(c.kind), bench.vault,
                                           d(), bench.now);
    ASSERT_EQ(r.has_value(), c.expected != nullptr);
    if (r) {
      EXPECT_EQ(r->locationId, QString::fromUtf8(c.expected));
    }
  }
  // An answer that does not decode gives nothing, with no further fallback.
  store("tr-ist", "stealth", "{}");
  EXPECT_FALSE(AppModel::runningResult(std::nullopt, std::nullopt, u"stealth"_s, bench.vault, d(),
                                       bench.now));
}

// ---- Stop reasons ----

TEST_F(TunnelStatusTest, AStopReasonIsTakenOnce) {
  const auto m = model();
  EXPECT_EQ(m->takeStopReason(), std::nullopt);
  d().set(core::keys::tunnelStopReason, u"PLAN_EXPIRED"_s);
  EXPECT_EQ(m->takeStopReason(), u"PLAN_EXPIRED"_s);
  EXPECT_EQ(m->takeStopReason(), std::nullopt);
}

TEST_F(TunnelStatusTest, AStoredRowNeedsExactlyTwoPieces) {
  const struct {
    std::optional<QString> text;
    std::optional<core::RowKey> row;
  } cases[] = {
      {u"nl-ams|normal"_s, rowKey("nl-ams", "normal")},
      {u"nl-ams||normal"_s, rowKey("nl-ams", "normal")},
      {u"a|b|c"_s, std::nullopt},
      {u"|normal"_s, std::nullopt},
      {u"nl-ams|"_s, std::nullopt},
      {u"nl-ams"_s, std::nullopt},
      {u""_s, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppModel::rowKey(c.text), c.row) << c.text.value_or(u"(none)"_s).toStdString();
  }
}

TEST_F(TunnelStatusTest, AnUnreachableServerEndsAsAnExpiredPlanOnlyWhenNotServing) {
  for (const bool serving : {true, false}) {
    SCOPED_TRACE(serving);
    const auto m = model();
    entitlementAnswer = servingEntitlement(serving);
    QCoro::waitFor(m->handleStopReason(u"SERVER_UNREACHABLE"_s));
    EXPECT_EQ(m->conn(), Conn::error(serving ? u"local.SERVER_UNREACHABLE"_s : u"PLAN_EXPIRED"_s));
  }
}

TEST_F(TunnelStatusTest, ARevokedTokenConnectsAgainOnlyWithARenewedOne) {
  const struct {
    const char* name;
    bool device;
    bool renewed;
  } cases[] = {
      {"renewed", true, true},
      {"not renewed", true, false},
      {"no device", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.calls.clear();
    const auto m = model();
    if (!c.device) m->setDeviceID(std::nullopt);
    reissue = c.renewed ? api::fake::answer(200, R"({"connectToken":"tok-2"})")
                        : api::fake::answer(500, api::fake::errorBody("INTERNAL"));
    QCoro::waitFor(m->handleStopReason(u"TOKEN_INVALID"_s));
    if (c.renewed) {
      // A new tap with the automatic choice.
      ASSERT_EQ(callsOf("connectTo"), 1);
      EXPECT_TRUE(bench.calls[bench.callNames().indexOf(u"connectTo"_s)].args.isEmpty());
      m->disconnect();
    } else {
      EXPECT_EQ(callsOf("connectTo"), 0);
      EXPECT_EQ(m->conn(), Conn::error(u"generic"_s));
    }
  }
}

TEST_F(TunnelStatusTest, AStopHandledAfterTheUserMovedOnDoesNothing) {
  // The user disconnects while the token is renewed: nothing connects again.
  {
    const auto m = model();
    onReissue = [&] { m->disconnect(); };
    QCoro::waitFor(m->handleStopReason(u"TOKEN_INVALID"_s));
    EXPECT_EQ(callsOf("connectTo"), 0);
    EXPECT_EQ(m->conn(), Conn::disconnected());
    onReissue = nullptr;
  }
  // The user disconnects while the plan is looked up: no error comes after.
  {
    const auto m = model();
    entitlementAnswer = servingEntitlement(false);
    bench.service.answer = [&](const Call& call) {
      if (call.path == kEntitlement) m->disconnect();
      return answer(call);
    };
    QCoro::waitFor(m->handleStopReason(u"PLAN_EXPIRED"_s));
    EXPECT_EQ(m->conn(), Conn::disconnected());
  }
  // Through the status handling: a tap during the disarm wins too.
  {
    bench.service.answer = [this](const Call& call) { return answer(call); };
    const auto m = model();
    const int reissues = count(kReissue);
    m->setConn(Conn::connected());
    d().set(core::keys::tunnelStopReason, u"TOKEN_INVALID"_s);
    m->tunnelChanged(TunnelStatus::disconnected);
    m->connectTo(rowKey("de-fra", "normal"));
    spinFor(10ms);
    EXPECT_EQ(count(kReissue), reissues);
    EXPECT_EQ(callsOf("connectTo"), 1);
    m->disconnect();
  }
  // While connecting: a disconnect before the handling's turn ends it too.
  {
    const auto m = model();
    const int reissues = count(kReissue);
    connecting(*m);
    d().set(core::keys::tunnelStopReason, u"TOKEN_INVALID"_s);
    m->tunnelChanged(TunnelStatus::disconnected);
    m->disconnect();
    spinFor(10ms);
    EXPECT_EQ(count(kReissue), reissues);
    EXPECT_EQ(callsOf("connectTo"), 0);
    EXPECT_EQ(m->conn(), Conn::disconnected());
  }
}

TEST_F(TunnelStatusTest, ABusyServerFromARunningTunnelOffersAndConnectsNothing) {
  const auto m = model();
  m->setConn(Conn::disconnected());
  d().set(core::keys::tunnelStopRow, u"nl-ams|normal"_s);
  ::model::testing::ledger(*m).tap.busyStealth = true;  // the old tap ends with the stop
  QCoro::waitFor(m->handleStopReason(u"MACHINE_FULL"_s));
  ASSERT_TRUE(spinUntil([&] { return m->conn().is(Conn::Kind::error); }));
  spinFor(3ms);
  EXPECT_EQ(m->conn(), Conn::error(u"MACHINE_FULL"_s));
  EXPECT_EQ(m->offer(), ConnectOffer::connectTo(rowKey("de-fra", "normal")));
  EXPECT_EQ(connects(), 0);
  EXPECT_FALSE(::model::testing::ledger(*m).tap.busyStealth);
  // The stop row stays for a later code.
  EXPECT_TRUE(d().contains(core::keys::tunnelStopRow));
}

TEST_F(TunnelStatusTest, OtherCodesAndABlockedAccount) {
  {
    const auto m = model();
    m->setConn(Conn::disconnected());
    QCoro::waitFor(m->handleStopReason(u"ACCOUNT_BLOCKED"_s));
    EXPECT_TRUE(m->blocked());
    EXPECT_EQ(m->conn(), Conn::disconnected());
    EXPECT_EQ(bench.tunnel->stops, 0);
  }
  {
    const auto m = model();
    QCoro::waitFor(m->handleStopReason(u"SOMETHING_NEW"_s));
    EXPECT_EQ(m->conn(), Conn::error(u"generic"_s));
  }
  {
    const auto m = model();
    QCoro::waitFor(m->handleStopReason(u"PLAN_EXPIRED"_s));
    EXPECT_EQ(m->conn(), Conn::error(u"PLAN_EXPIRED"_s));
    EXPECT_GT(count(kEntitlement), 0);  // the plan was looked up first
  }
}

}  // namespace model
