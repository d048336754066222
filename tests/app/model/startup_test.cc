// Start-up, the foreground refresh, the entitlement and the direct-route fetch, against a
// scripted service, daemon and tunnel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "model/app_model.h"
#include "shared/auto_mode.h"
#include "shared/normal_try.h"

namespace model {
namespace {

using api::fake::Call;
using ::testing::Contains;
using testing::fixture;
using testing::ModelBench;
using ::testing::Not;
using testing::okAnswer;
using testing::servingEntitlement;
using testing::someUser;
using testing::spinFor;
using testing::spinUntil;

const QString kEntitlementPath = QStringLiteral("/v1/me/entitlement");
const QString kRoutesPath = QStringLiteral("/v1/direct-routes");
const QString kUpdatePath = QStringLiteral("/v1/app-update?channel=macos-unsigned&build=42");

class StartupTest : public ::testing::Test {
 protected:
  // A signed-in user at home: onboarded, the current terms, a serving plan.
  std::unique_ptr<AppModel> homeModel() {
    auto m = bench.make();
    m->setOnboarded(true);
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    auto user = someUser();
    user.privacyAcceptedVersion = kCurrentPrivacyVersion;
    m->setUser(user);
    m->setEntitlement(servingEntitlement());
    m->setEntitlementAt(bench.now);
    m->setVpnExplained(true);
    bench.watchPresentations(*m);
    bench.calls.clear();
    return m;
  }

  [[nodiscard]] int callsOf(const QString& name) const {
    return static_cast<int>(bench.callNames().count(name));
  }

  ModelBench bench;
};

// ---- start() ----

TEST_F(StartupTest, StartWaitsForTheDaemonThenRereadsTheDeviceAndTakesOverTheTunnel) {
  bench.vault.values.insert(u"device-id"_qs, "dev-1");
  bench.tunnel->state = core::TunnelStatus::connected;
  bench.service.answer = [](const Call&) { return api::fake::answer(304); };
  // The terms are accepted, but nobody is signed in.
  bench.defaults->setText(u"privacy"_qs, kCurrentPrivacyVersion);
  const auto m = bench.make();
  bench.watchPresentations(*m);
  // The daemon that now answers holds another vault.
  bench.vault.values.insert(u"device-id"_qs, "dev-2");
  const int reads = bench.vault.reads;

  auto starting = m->start();
  spinFor(std::chrono::milliseconds(100));
  // Nothing after the wait while the daemon needs installing.
  EXPECT_EQ(bench.setup->state(), daemonclient::HelperSetup::State::NeedsInstall);
  EXPECT_FALSE(::model::testing::ledger(*m).started);
  EXPECT_EQ(bench.vault.reads, reads);
  EXPECT_EQ(m->deviceID(), u"dev-1"_qs);
  EXPECT_TRUE(bench.calls.empty());
  EXPECT_TRUE(bench.service.calls.isEmpty());

  bench.daemonReady = true;
  ASSERT_TRUE(spinUntil([&] { return ::model::testing::ledger(*m).started; }));
  EXPECT_EQ(m->deviceID(), u"dev-2"_qs);
  // The running tunnel is a fresh connection.
  EXPECT_EQ(m->conn(), Conn::connected());
  EXPECT_EQ(m->connectedAt(), bench.now);
  // The texts for the tunnel side are in place.
  EXPECT_TRUE(bench.defaults->contains(u"tunnel.notice.onDemand"_qs));
  // Signed out: no refresh, but the direct routes and the update check still run.
  EXPECT_THAT(bench.callNames(), Not(Contains(u"presentUpdate"_qs)));
  ASSERT_TRUE(spinUntil([&] { return bench.service.count(kUpdatePath) == 1; }));
  ASSERT_TRUE(spinUntil([&] { return bench.defaults->contains(u"directRoutesFetchedAt"_qs); }));
  EXPECT_EQ(bench.service.count(kRoutesPath), 1);
  EXPECT_EQ(bench.defaults->date(u"directRoutesFetchedAt"_qs), bench.now);
  // The check ends before the test does, so that no request is left waiting at exit.
  EXPECT_TRUE(spinUntil([&] { return !::model::testing::ledger(*m).updateFetching; }));
}

TEST_F(StartupTest, AStoppedTunnelIsNotReportedAtStart) {
  bench.daemonReady = true;
  const auto m = bench.make();
  QCoro::waitFor(m->start());
  EXPECT_TRUE(::model::testing::ledger(*m).started);
  EXPECT_TRUE(bench.defaults->contains(u"tunnel.notice.onDemand"_qs));
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_FALSE(m->connectedAt());
}

TEST_F(StartupTest, OfTwoActionsBeforeTheFirstRefreshOnlyTheLaterRunsAfterIt) {
  bench.daemonReady = true;
  const auto m = homeModel();
  m->notificationAction(u"keepStealth"_qs);
  m->notificationAction(u"reconnect"_qs);
  EXPECT_TRUE(bench.calls.empty());
  // After the refresh: the last step of the refresh, the targets, is done by then.
  bool targetsFirst = false;
  QObject::connect(m.get(), &AppModel::connectRequested,
                   [&] { targetsFirst = bench.defaults->contains(u"serverType.targets"_qs); });
  QCoro::waitFor(m->start());
  const QStringList names = bench.steps();
  EXPECT_THAT(names, Not(Contains(u"keepStealth"_qs)));
  ASSERT_EQ(names.count(u"connectTo"_qs), 1);
  EXPECT_TRUE(targetsFirst);
  EXPECT_FALSE(::model::testing::ledger(*m).pendingAction);
  // Requests still in flight would outlive the model's client.
  spinFor(std::chrono::milliseconds(50));
}

TEST_F(StartupTest, TheKeepStealthActionPinsTheNetworkAndConnectsOnStealth) {
  const auto m = homeModel();
  ::model::testing::ledger(*m).started = true;
  const QDateTime before = bench.now;  // the presentations move the clock on
  m->notificationAction(u"keepStealth"_qs);
  const auto entry = shared::AutoMemory::entry(u"other|none"_qs, bench.now, *bench.defaults);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, u"stealth"_qs);
  ASSERT_TRUE(entry->pinnedUntil);
  // Stored to the second.
  EXPECT_EQ(entry->pinnedUntil->toSecsSinceEpoch(), before.addDays(30).toSecsSinceEpoch());
  ASSERT_EQ(callsOf(u"connectTo"_qs), 1);
  EXPECT_EQ(bench.calls[0].args, (QVariantList{QString(), u"stealth"_qs}));
  m->disconnect();
}

TEST_F(StartupTest, AnActionQueuedBeforeASignedOutStartIsDropped) {
  bench.daemonReady = true;
  const auto m = bench.make();
  m->notificationAction(u"reconnect"_qs);
  QCoro::waitFor(m->start());
  EXPECT_THAT(bench.callNames(), Not(Contains(u"connectTo"_qs)));
  EXPECT_FALSE(::model::testing::ledger(*m).pendingAction);
}

TEST_F(StartupTest, AnActionRunsOnlyAtHomeWithAUserAndReconnectsOnlyWhenNothingRuns) {
  const struct {
    const char* name;
    const char* action;
    Conn conn;
    bool signedIn;
    bool atHome;
    const char* call;  // nullptr: none
  } cases[] = {
      {"reconnect when stopped", "reconnect", Conn::disconnected(), true, true, "connectTo"},
      {"reconnect after an error", "reconnect", Conn::error(u"PLAN_EXPIRED"_qs), true, true,
       "connectTo"},
      {"reconnect while connecting", "reconnect", Conn::connecting(), true, true, nullptr},
      {"reconnect while connected", "reconnect", Conn::connected(), true, true, nullptr},
      {"reconnect while reasserting", "reconnect", Conn::reasserting(), true, true, nullptr},
      {"a plain tap", "default", Conn::disconnected(), true, true, nullptr},
      {"signed out", "reconnect", Conn::disconnected(), false, true, nullptr},
      {"not at home", "reconnect", Conn::disconnected(), true, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = homeModel();
    if (!c.signedIn) m->setUser(std::nullopt);
    if (!c.atHome) m->setOnboarded(false);
    m->setConn(c.conn);
    ::model::testing::ledger(*m).started = true;
    bench.calls.clear();
    m->notificationAction(QString::fromUtf8(c.action));
    if (c.call == nullptr) {
      EXPECT_TRUE(bench.calls.empty());
    } else {
      // The action first; a reconnect then goes on to its attempt.
      ASSERT_FALSE(bench.calls.empty());
      EXPECT_EQ(bench.calls[0].name, QString::fromUtf8(c.call));
      EXPECT_TRUE(bench.calls[0].args.isEmpty());  // the automatic choice of location
    }
  }
}

// ---- The entitlement ----

TEST_F(StartupTest, TheEntitlementIsFreshForTenSeconds) {
  const struct {
    const char* name;
    std::optional<qint64> ageMs;  // none: never fetched
    bool force;
    int requests;
  } cases[] = {
      {"never fetched", std::nullopt, false, 1},
      {"9.9 s", 9'900, false, 0},
      {"10 s", 10'000, false, 1},
      {"a minute", 60'000, false, 1},
      {"fetched in the future", -3'600'000, false, 0},
      {"forced", 1'000, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.service.answer = [](const Call&) { return okAnswer(servingEntitlement()); };
    const auto m = homeModel();
    m->setEntitlementAt(c.ageMs ? std::optional(bench.now.addMSecs(-*c.ageMs)) : std::nullopt);
    QCoro::waitFor(m->refreshEntitlement(c.force));
    EXPECT_EQ(bench.service.count(kEntitlementPath), c.requests);
    if (c.requests == 1) {
      EXPECT_EQ(m->entitlementAt(), bench.now);
    }
  }
}

TEST_F(StartupTest, AFailedFetchFlagsTheEntitlementOnlyWhileNoneIsKnown) {
  bench.service.answer = [](const Call&) { return api::fake::answer(500); };
  {
    const auto m = homeModel();
    m->setEntitlementAt(std::nullopt);
    const auto known = m->entitlement();
    QCoro::waitFor(m->refreshEntitlement(false));
    EXPECT_FALSE(m->entitlementFailed());
    EXPECT_EQ(m->entitlement(), known);
  }
  bench.defaults->remove(u"entitlement"_qs);
  const auto m = bench.make();
  m->setAcceptedPrivacy(kCurrentPrivacyVersion);
  QCoro::waitFor(m->refreshEntitlement(false));
  EXPECT_EQ(bench.service.count(kEntitlementPath), 2);  // the second: this model's
  EXPECT_TRUE(m->entitlementFailed());
  EXPECT_FALSE(m->entitlement());
  // A later success clears the flag.
  bench.service.answer = [](const Call&) { return okAnswer(servingEntitlement()); };
  QCoro::waitFor(m->refreshEntitlement(true));
  EXPECT_FALSE(m->entitlementFailed());
  ASSERT_TRUE(m->entitlement());
  EXPECT_EQ(m->entitlement()->fetchedAt, bench.now);
}

TEST_F(StartupTest, AChangeOfServingReloadsTheWholeLocationList) {
  const struct {
    const char* name;
    std::optional<bool> before;  // none: no entitlement yet
    bool fetched;
    bool listLoaded;
    bool reloads;
  } cases[] = {
      {"serving begins", false, true, true, true},
      {"serving ends", true, false, true, true},
      {"unchanged", true, true, true, false},
      {"the first, a list loaded", std::nullopt, true, true, true},
      {"the first, no list loaded yet", std::nullopt, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.service.answer = [&](const Call&) {
      auto fetched = servingEntitlement(c.fetched);
      fetched.features = core::Features{true};  // the automatic server type on offer
      return okAnswer(fetched);
    };
    bench.defaults->remove(u"serverType.migrated"_qs);
    const auto m = homeModel();
    m->setEntitlement(c.before ? std::optional(servingEntitlement(*c.before)) : std::nullopt);
    m->setLocationsLoaded(c.listLoaded);
    m->api().locationsETag = u"\"v1\""_qs;
    bench.calls.clear();
    QCoro::waitFor(m->refreshEntitlement(true));
    testing::drainEvents();
    EXPECT_EQ(m->entitlement()->serving, c.fetched);
    EXPECT_EQ(bench.defaults->boolean(u"serverType.migrated"_qs), true);  // after every fetch
    EXPECT_EQ(bench.service.count(u"/v1/locations"_qs), c.reloads ? 1 : 0);
    EXPECT_EQ(m->api().locationsETag.has_value(), !c.reloads);
    for (const auto& call : bench.service.calls) {
      if (call.path == u"/v1/locations") {
        EXPECT_FALSE(call.header("If-None-Match"));  // forced
      }
    }
    // Requests still in flight would outlive the model's client.
    spinFor(std::chrono::milliseconds(20));
  }
}

// ---- Direct routes ----

TEST_F(StartupTest, OnlyASuccessfulDirectRouteFetchCountsForTheDay) {
  const struct {
    const char* name;
    shared::Result answer;
    bool stamped;
  } cases[] = {
      {"unchanged (304)", api::fake::answer(304), true},
      {"a new list", api::fake::answer(200, fixture("app/shared/direct-routes.json")), true},
      {"a failure", api::fake::answer(500), false},
      {"no answer", api::fake::noAnswer(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.defaults->remove(u"directRoutesFetchedAt"_qs);
    bench.service.answer = [&](const Call&) { return c.answer; };
    const auto m = bench.make();
    QCoro::waitFor(m->loadDirectRoutes(bench.now));
    EXPECT_EQ(bench.defaults->date(u"directRoutesFetchedAt"_qs),
              c.stamped ? std::optional(bench.now) : std::nullopt);
    EXPECT_FALSE(::model::testing::ledger(*m).directRoutesFetching);
  }
  // The new list was kept.
  EXPECT_TRUE(QFile::exists(bench.keptRoutes()));
}

TEST_F(StartupTest, DirectRoutesAreFetchedOnceADayOneRequestAtATime) {
  bench.service.answer = [](const Call&) { return api::fake::answer(304); };
  const auto m = bench.make();
  auto first = m->loadDirectRoutes(bench.now);
  auto second = m->loadDirectRoutes(bench.now);
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(bench.service.count(kRoutesPath), 1);

  QCoro::waitFor(m->loadDirectRoutes(bench.now.addSecs(86'399)));
  EXPECT_EQ(bench.service.count(kRoutesPath), 1);
  QCoro::waitFor(m->loadDirectRoutes(bench.now.addSecs(86'400)));
  EXPECT_EQ(bench.service.count(kRoutesPath), 2);
}

// ---- foreground() ----

TEST_F(StartupTest, TheRefreshRunsEveryStepInOrderWhateverFails) {
  const auto m = homeModel();
  m->setEntitlementAt(std::nullopt);
  bench.vault.values.insert(u"device-id"_qs, "dev-1");
  m->setDeviceID(u"dev-1"_qs);
  bench.vault.values.insert(u"connect-token"_qs, "token");
  bench.calls.clear();
  // The service is out of reach for the whole refresh.
  QCoro::waitFor(m->foreground());
  EXPECT_EQ(bench.steps(), (QStringList{u"presentUpdate"_qs}));
  EXPECT_GE(bench.service.count(u"/v1/broadcasts"_qs), 1);
  EXPECT_GE(bench.service.count(u"/v1/me/shield"_qs), 1);
  EXPECT_GE(bench.service.count(u"/v1/locations"_qs), 1);
  EXPECT_TRUE(m->locationsLoaded());
  EXPECT_TRUE(bench.defaults->contains(u"serverType.targets"_qs));
  EXPECT_GE(bench.service.count(kEntitlementPath), 1);
  EXPECT_GE(bench.service.count(kRoutesPath), 1);
  spinFor(std::chrono::milliseconds(20));
  EXPECT_GE(bench.service.count(kUpdatePath), 1);
}

TEST_F(StartupTest, TheRefreshStopsAfterTheUpdateCheckWithoutAUserOrTheCurrentTerms) {
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn);
    bench.calls.clear();
    const auto m = bench.make();
    bench.watchPresentations(*m);
    if (signedIn) {
      m->setUser(someUser());
      m->setAcceptedPrivacy(u"2025-01-01"_qs);  // older terms
      bench.calls.clear();
    }
    QCoro::waitFor(m->foreground());
    spinFor(std::chrono::milliseconds(20));
    EXPECT_EQ(bench.callNames(), QStringList{u"presentUpdate"_qs});
    // The update check asks nothing before the current terms are accepted.
    EXPECT_TRUE(bench.service.calls.isEmpty());
  }
}

TEST_F(StartupTest, AStopReasonIsTakenOnlyWhileNothingRuns) {
  for (const Conn& conn :
       {Conn::connecting(), Conn::connected(), Conn::reasserting(), Conn::disconnected()}) {
    const auto m = homeModel();
    m->setConn(conn);
    bench.defaults->setText(u"tunnel.stopReason"_qs, u"ACCOUNT_BLOCKED"_qs);
    QCoro::waitFor(m->foreground());
    spinFor(std::chrono::milliseconds(5));
    const bool taken = conn == Conn::disconnected();
    EXPECT_EQ(bench.defaults->contains(u"tunnel.stopReason"_qs), !taken);
    EXPECT_EQ(m->blocked(), taken);  // and handled
    bench.defaults->remove(u"tunnel.stopReason"_qs);
  }
}

TEST_F(StartupTest, OnStealthTheFirstNormalOfferIsSpreadOnceByDeviceOrInstallation) {
  const QString installation = *bench.vault.installationId();
  for (const bool withDevice : {false, true}) {
    SCOPED_TRACE(withDevice);
    bench.defaults->remove(u"tryNormalAfter"_qs);
    bench.defaults->setBoolean(u"stealthOn"_qs, true);
    const auto m = homeModel();
    if (withDevice) m->setDeviceID(u"dev-9"_qs);
    QCoro::waitFor(m->foreground());
    const double spread = shared::NormalTry::spread(withDevice ? u"dev-9"_qs : installation);
    ASSERT_TRUE(m->tryNormalAfter());
    EXPECT_EQ(*m->tryNormalAfter(), bench.now.addMSecs(qRound64(spread * 1000)));
    // A later refresh leaves it.
    const QDateTime set = *m->tryNormalAfter();
    bench.now = bench.now.addDays(1);
    QCoro::waitFor(m->foreground());
    EXPECT_EQ(m->tryNormalAfter(), set);
    bench.now = bench.now.addDays(-1);
  }
  // Not on stealth: nothing.
  bench.defaults->remove(u"tryNormalAfter"_qs);
  bench.defaults->setBoolean(u"stealthOn"_qs, false);
  const auto m = homeModel();
  QCoro::waitFor(m->foreground());
  EXPECT_FALSE(m->tryNormalAfter());
}

TEST_F(StartupTest, TheRefreshRegistersTheDeviceRenewsItsTokenOrNeither) {
  const struct {
    const char* name;
    bool serving;
    bool device;
    std::optional<QByteArray> token;
    const char* call;  // nullptr: neither
  } cases[] = {
      {"serving, no device", true, false, std::nullopt, "registerDevice"},
      {"serving, no device, a token", true, false, "t", "registerDevice"},
      {"not serving, no device", false, false, std::nullopt, nullptr},
      {"a device without a token", true, true, std::nullopt, "reissueConnectToken"},
      {"a device whose token is no text", false, true, QByteArray("\xff\xfe", 2),
       "reissueConnectToken"},
      {"a device with its token", true, true, "t", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.vault.values.clear();
    if (c.token) bench.vault.values.insert(u"connect-token"_qs, *c.token);
    const auto m = homeModel();
    m->setEntitlement(servingEntitlement(c.serving));
    m->setDeviceID(c.device ? std::optional(u"dev-3"_qs) : std::nullopt);
    bench.service.calls.clear();
    QCoro::waitFor(m->foreground());
    // Whichever is due is asked of the service once, with this device's id.
    const int registrations = bench.service.count(u"/v1/me/devices"_qs);
    const int reissues = bench.service.count(u"/v1/me/devices/dev-3/connect-token"_qs);
    const QString call = c.call ? QString::fromUtf8(c.call) : QString();
    EXPECT_EQ(registrations, call == u"registerDevice"_qs ? 1 : 0);
    EXPECT_EQ(reissues, call == u"reissueConnectToken"_qs ? 1 : 0);
  }
}

}  // namespace
}  // namespace model
