// The system-extension back end over fakes: what its configuration writes set, the
// on-demand arming and disarming, stops, and the status mapping.
#include "systemtunnel/system_tunnel.h"

#include "app/systemtunnel/fixture.h"
#include "extension/snapshot.h"
#include "shared/on_demand.h"

namespace systemtunnel {
namespace {

using core::TunnelStatus;
using testing::BackEnd;
using testing::ConfigState;
using testing::FakeConfiguration;
using testing::settle;

// The location de-fra and the kind normal inside this reference also appear as keys of their own
// in the written configuration.
const QString kRef = QStringLiteral("connect-de-fra-normal");

TEST(SystemTunnel, StartWritesTheConfigurationAndHandsTheStartOver) {
  BackEnd b;
  // These three values stand for leftovers of earlier use: the armed flag and the hold must be
  // cleared by the start, while the plan must travel with it.
  b.defaults->setBoolean(QStringLiteral("onDemand.armed"), true);
  b.defaults->setText(QStringLiteral("onDemand.hold"), QStringLiteral("USER"));
  b.defaults->setData(QStringLiteral("startPlan"), QByteArray(R"({"auto":true,"cut":4.5})"));
  const auto started = QCoro::waitFor(b.tunnel->start(BackEnd::credentials(), kRef, true));
  ASSERT_TRUE(started) << started.error().message.toStdString();
  ASSERT_EQ(b.preferences.created.size(), 1);
  FakeConfiguration& c = b.config();
  // The checks read the saved state and not the live one, so a change that was set but not written
  // would fail them.
  ASSERT_TRUE(c.saved);
  const ConfigState& s = *c.saved;
  EXPECT_EQ(s.description, QStringLiteral("TOLVO VPN"));
  EXPECT_TRUE(s.enabled);
  EXPECT_FALSE(s.onDemand);
  EXPECT_FALSE(s.rules);
  ASSERT_TRUE(s.protocol);
  EXPECT_EQ(s.protocol->providerBundleIdentifier, QStringLiteral("org.tolvo.tunnel"));
  EXPECT_EQ(s.protocol->serverAddress, QStringLiteral("Frankfurt, DE"));
  // This follows the last argument of start, which is true here; the next test passes false and
  // expects false.
  EXPECT_TRUE(s.protocol->includeAllNetworks);
  EXPECT_TRUE(s.protocol->excludeLocalNetworks);
  // The whole map is compared, so an additional key such as the armed marker would fail the test
  // as surely as a missing one.
  EXPECT_EQ(s.protocol->providerConfiguration,
            (QVariantMap{{QStringLiteral("v"), qint64(2)},
                         {QStringLiteral("kind"), QStringLiteral("normal")},
                         {QStringLiteral("configRef"), kRef},
                         {QStringLiteral("machineId"), QStringLiteral("m-7")},
                         {QStringLiteral("locationId"), QStringLiteral("de-fra")},
                         {QStringLiteral("storeKey"), QByteArray(32, 'k')}}));
  // Every write leaves on-demand off and its flags cleared.
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("onDemand.armed")));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("onDemand.hold")));

  ASSERT_EQ(c.link.starts.size(), 1);
  const QVariantMap& options = c.link.starts.front();
  EXPECT_EQ(options.value(QStringLiteral("source")), QStringLiteral("user"));
  EXPECT_EQ(options.value(QStringLiteral("startPlan")).toByteArray(),
            QByteArray(R"({"auto":true,"cut":4.5})"));
  // The plan is handed over once: its bytes go into the start options unchanged and leave the
  // defaults, so a later start cannot pick it up again.
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("startPlan")));
  const auto snapshot =
      extension::TunnelSnapshot::decoded(options.value(QStringLiteral("snapshot")).toByteArray());
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->items.at(QStringLiteral("connect-token")), QByteArray("token-1"));
  // The bridge notes the snapshot from the start options as already sent. A later push compares
  // against it and sends nothing while the contents are the same.
  EXPECT_EQ(b.tunnel->bridge().sent(), *snapshot);
}

// The start edits the existing provider configuration key by key instead of replacing the map, and
// a key it does not know survives.
TEST(SystemTunnel, AStartKeepsUnknownKeysAndTheStoreKeyButDropsTheArmedMarker) {
  BackEnd b;
  auto existing = std::make_shared<FakeConfiguration>();
  VpnProtocol p;
  p.serverAddress = QStringLiteral("Old, NL");
  // The store key consists of 's' bytes, while a freshly made one in these fakes consists of 'k'
  // bytes, so the later check can tell a kept key from a new one.
  p.providerConfiguration = QVariantMap{{QStringLiteral("armed"), true},
                                        {QStringLiteral("storeKey"), QByteArray(32, 's')},
                                        {QStringLiteral("extra"), QStringLiteral("kept")}};
  existing->now.protocol = p;
  // On-demand starts out on in both the live and the saved state, so finding it off afterwards
  // proves that the start wrote it.
  existing->now.onDemand = true;
  existing->saved = existing->now;
  b.preferences.configurations = {existing};
  // Loading comes first so that the tunnel adopts this configuration; the start then has something
  // to update.
  QCoro::waitFor(b.tunnel->load());
  ASSERT_TRUE(QCoro::waitFor(b.tunnel->start(BackEnd::credentials(), kRef, false)));
  const auto& config = existing->saved->protocol->providerConfiguration;
  EXPECT_FALSE(config->contains(QStringLiteral("armed")));
  EXPECT_EQ(config->value(QStringLiteral("storeKey")), QByteArray(32, 's'));
  EXPECT_EQ(config->value(QStringLiteral("extra")), QStringLiteral("kept"));
  EXPECT_FALSE(existing->saved->onDemand);
  EXPECT_FALSE(existing->saved->protocol->includeAllNetworks);
}

TEST(SystemTunnel, AnInactiveExtensionFailsTheStartAndWritesNothing) {
  BackEnd b;
  // The start activates the extension before it touches the preferences, so the failing answer
  // must be in place beforehand. No configuration object is even created.
  b.manager.answer = [](ActivationDelegate& d) {
    d.failed({QString::fromLatin1(kExtensionErrorDomain), 3});
  };
  EXPECT_FALSE(QCoro::waitFor(b.tunnel->start(BackEnd::credentials(), kRef, false)));
  EXPECT_TRUE(b.preferences.created.isEmpty());
  EXPECT_EQ(b.extension->state(), SystemExtension::State::notInApplications);
  EXPECT_FALSE(b.tunnel->installed());
}

TEST(SystemTunnel, ConcurrentInstallsShareOneActivationAndOneWrite) {
  BackEnd b;
  auto both = [&]() -> QCoro::Task<int> {
    // Both installs are called before either is awaited, so the second finds the first in progress
    // and shares its outcome: two successes from one request and one save.
    auto first = b.tunnel->install();
    auto second = b.tunnel->install();
    const bool x = (co_await std::move(first)).has_value();
    const bool y = (co_await std::move(second)).has_value();
    co_return int(x) + int(y);
  };
  EXPECT_EQ(QCoro::waitFor(both()), 2);
  EXPECT_EQ(b.manager.submitted.size(), 1);
  ASSERT_EQ(b.preferences.created.size(), 1);
  EXPECT_EQ(b.preferences.created.front()->saveCalls, 1);
  EXPECT_TRUE(b.tunnel->installed());
  // An install has no credentials to describe a location with, so the address holds a fixed name
  // until a start writes city and country.
  EXPECT_EQ(b.config().saved->protocol->serverAddress, QStringLiteral("TOLVO VPN"));
}

TEST(SystemTunnel, LoadAdoptsTheFirstConfigurationAndMapsStatuses) {
  BackEnd b;
  // With no configuration to adopt, the status reads as disconnected, not as invalid, which is
  // kept for a configuration that reports 0.
  QCoro::waitFor(b.tunnel->load());
  EXPECT_EQ(b.tunnel->status(), TunnelStatus::disconnected);
  EXPECT_FALSE(b.tunnel->installed());

  auto first = std::make_shared<FakeConfiguration>();
  auto second = std::make_shared<FakeConfiguration>();
  b.preferences.configurations = {first, second};
  QCoro::waitFor(b.tunnel->load());
  EXPECT_EQ(b.tunnel->manager(), first);

  const std::pair<int, TunnelStatus> cases[] = {
      {0, TunnelStatus::invalid},      {1, TunnelStatus::disconnected},
      {2, TunnelStatus::connecting},   {3, TunnelStatus::connected},
      {4, TunnelStatus::reasserting},  {5, TunnelStatus::disconnecting},
      {6, TunnelStatus::disconnected}, {-1, TunnelStatus::disconnected},
  };
  for (const auto& [raw, status] : cases) {
    // The state is set without any report, so the status must be read from the connection at the
    // time of the call. The values 6 and -1 lie outside the mapped range 0 to 5 and fall back to
    // disconnected.
    first->link.state = static_cast<VpnStatus>(raw);
    EXPECT_EQ(b.tunnel->status(), status) << raw;
  }
}

TEST(SystemTunnel, StatusChangesReachTheOwnerThroughTheBridge) {
  BackEnd b;
  auto config = std::make_shared<FakeConfiguration>();
  b.preferences.configurations = {config};
  QCoro::waitFor(b.tunnel->load());
  QList<TunnelStatus> seen;
  b.tunnel->setOnStatus([&seen](TunnelStatus s) { seen.push_back(s); });
  config->report(VpnStatus::connecting);
  config->report(VpnStatus::disconnecting);  // within the session: not shown
  config->report(VpnStatus::disconnected);
  settle();
  // Three reports give two deliveries, because connecting opened a session and the disconnecting
  // inside it is held back.
  EXPECT_EQ(seen, (QList<TunnelStatus>{TunnelStatus::connecting, TunnelStatus::disconnected}));

  // A replaced configuration no longer reports.
  b.preferences.configurations = {std::make_shared<FakeConfiguration>()};
  QCoro::waitFor(b.tunnel->load());
  // The old object reports after the second load. The count stays at 2, so loading must have
  // detached the handler from the configuration it replaced.
  config->report(VpnStatus::connecting);
  settle();
  EXPECT_EQ(seen.size(), 2);
}

TEST(SystemTunnel, KeepRedescribesOnlyForANewKeyAndAlwaysPushes) {
  BackEnd b;
  ASSERT_TRUE(QCoro::waitFor(b.tunnel->start(BackEnd::credentials(), kRef, false)));
  FakeConfiguration& c = b.config();
  // The bridge sends nothing unless the tunnel is running, so the connected state is needed before
  // any push can be counted.
  c.link.state = VpnStatus::connected;
  // The start has already saved, so the later checks count from here.
  const int saves = c.saveCalls;
  // Without this change the snapshot would equal the one handed over at the start, and the push
  // would have nothing to send.
  b.vault.values.insert(QStringLiteral("device-id"), QByteArray("dev"));  // the snapshot changes

  QCoro::waitFor(b.tunnel->keep(BackEnd::credentials(), kRef));
  EXPECT_EQ(c.saveCalls, saves);
  // One request in total, because the start passed its snapshot in the start options and not as a
  // message.
  EXPECT_EQ(c.link.requests.size(), 1);  // pushed all the same

  // A different reference describes another location, so the configuration is written once more,
  // with the new reference in it.
  QCoro::waitFor(
      b.tunnel->keep(BackEnd::credentials("nl-ams"), QStringLiteral("connect-nl-ams-normal")));
  EXPECT_EQ(c.saveCalls, saves + 1);
  EXPECT_EQ(c.saved->protocol->providerConfiguration->value(QStringLiteral("configRef")),
            QStringLiteral("connect-nl-ams-normal"));
}

// Each test begins with a started, connected tunnel that is not armed. A fatal failure in the
// set-up keeps the test body from running.
class Arming : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QCoro::waitFor(b.tunnel->start(BackEnd::credentials(), kRef, false)));
    b.config().link.state = VpnStatus::connected;
    // Arming compares the connection time with the time of the last stop, so the tunnel gets a
    // date ten seconds before the test clock.
    b.config().link.connected = b.clock.addSecs(-10);
  }
  BackEnd b;
};

TEST_F(Arming, AFailedFirstSaveIsRetriedAfterAReload) {
  // One result is used up per save: the first attempt fails and the retry succeeds.
  b.config().saveResults = {false, true};
  const int reloads = b.config().reloadCalls;
  QCoro::waitFor(b.tunnel->arm());
  EXPECT_TRUE(shared::OnDemand::armed(*b.defaults));
  EXPECT_TRUE(b.config().saved->onDemand);
  // Arming writes exactly one rule, with its default values.
  EXPECT_EQ(b.config().saved->rules, QList<shared::OnDemandRule>{shared::OnDemandRule{}});
  EXPECT_EQ(b.config().saved->protocol->providerConfiguration->value(QStringLiteral("armed")),
            true);
  EXPECT_EQ(b.config().reloadCalls, reloads + 2);  // before the second attempt, after success
}

// The flag in the defaults has to agree with the saved configuration. With both attempts failed,
// neither of them shows on-demand as on.
TEST_F(Arming, TwoFailedSavesLeaveItUnarmed) {
  b.config().saveResults = {false, false};
  QCoro::waitFor(b.tunnel->arm());
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("onDemand.armed")));
  EXPECT_FALSE(b.config().saved->onDemand);
}

TEST_F(Arming, ATunnelUpBeforeTheLastStopIsNeverArmed) {
  // The connection time and the stop both take the clock's value, so they are equal, and arming
  // needs a connection strictly later than the stop.
  b.config().link.connected = b.clock;
  b.tunnel->stop();  // at the same instant: not strictly later
  // The connected state is set again so that the refusal below comes from the dates and not from a
  // tunnel that is down.
  b.config().link.state = VpnStatus::connected;
  const int saves = b.config().saveCalls;
  QCoro::waitFor(b.tunnel->arm());
  EXPECT_FALSE(shared::OnDemand::armed(*b.defaults));
  EXPECT_EQ(b.config().saveCalls, saves);

  // Without a connected date the current time counts.
  b.config().link.connected.reset();
  // With no connection date the clock stands in for it. One second after the stop is strictly
  // later, so arming now goes through.
  b.clock = b.clock.addSecs(1);
  QCoro::waitFor(b.tunnel->arm());
  EXPECT_TRUE(shared::OnDemand::armed(*b.defaults));
}

TEST_F(Arming, StopStopsAtOnceUnlessOnDemandMustBeDisarmedFirst) {
  // Nothing is armed yet, so the connection is stopped inside the call itself, with no settling
  // before the check.
  b.tunnel->stop();
  EXPECT_EQ(b.config().link.stops, 1);

  b.clock = b.clock.addSecs(60);
  // With the first stop at T, the clock is now T+60 and the connection dates from T+55, which is
  // later than the stop and lets arming proceed.
  b.config().link.connected = b.clock.addSecs(-5);  // a new connection after that stop
  QCoro::waitFor(b.tunnel->arm());
  ASSERT_TRUE(shared::OnDemand::armed(*b.defaults));
  b.defaults->setDate(QStringLiteral("bridge.session"), b.clock);
  // The empty optional separates a stop that did not happen from one that happened with on-demand
  // off.
  std::optional<bool> onDemandAtStop;
  b.config().link.onStop = [&] { onDemandAtStop = b.config().saved->onDemand; };
  b.tunnel->stop();
  // The session mark is gone as soon as stop returns, even though the connection's own stop still
  // waits for the disarm to be saved.
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("bridge.session")));
  settle();
  EXPECT_EQ(onDemandAtStop, false);  // the disarm was saved before the stop
  // The count includes the unarmed stop at the beginning of this test.
  EXPECT_EQ(b.config().link.stops, 2);
  EXPECT_FALSE(shared::OnDemand::armed(*b.defaults));
  EXPECT_FALSE(b.config().saved->onDemand);
  EXPECT_FALSE(
      b.config().saved->protocol->providerConfiguration->contains(QStringLiteral("armed")));
}

TEST_F(Arming, ADisarmThatCannotBeSavedKeepsTheFlagAndHolds) {
  QCoro::waitFor(b.tunnel->arm());
  ASSERT_TRUE(shared::OnDemand::armed(*b.defaults));
  // The changed vault value gives the push a snapshot that differs from the one sent at the start.
  b.vault.values.insert(QStringLiteral("device-id"), QByteArray("dev"));
  const int requests = b.config().link.requests.size();
  b.config().saveResults = {false, false};
  b.config().failReload = true;  // does not prevent the second save
  const int saves = b.config().saveCalls;
  QCoro::waitFor(b.tunnel->disarm());
  EXPECT_EQ(b.config().saveCalls, saves + 2);
  // Both saves failed, so the saved configuration still has on-demand on. The flag stays to match
  // it, and the hold is what records that the user wants the tunnel down.
  EXPECT_TRUE(shared::OnDemand::armed(*b.defaults));
  EXPECT_EQ(b.defaults->text(QStringLiteral("onDemand.hold")), QStringLiteral("USER"));
  EXPECT_EQ(b.config().link.requests.size(), requests + 1);  // still pushed
}

TEST(SystemTunnelStatics, MarkAndDescribe) {
  std::optional<VpnProtocol> bare = VpnProtocol{};
  // Marking needs an existing provider configuration; where there is none, it must not create one.
  SystemTunnel::mark(bare, true);
  EXPECT_FALSE(bare->providerConfiguration);
  std::optional<VpnProtocol> other = VpnProtocol{};
  // A protocol that is not a tunnel provider stays untouched, even though it has a map the marker
  // could go into.
  other->tunnelProvider = false;
  other->providerConfiguration = QVariantMap{};
  SystemTunnel::mark(other, true);
  EXPECT_TRUE(other->providerConfiguration->isEmpty());

  VpnProtocol p;
  auto creds = BackEnd::credentials();
  // The city has a German text alone, and that text is not used for the address, so the part
  // before the comma stays empty.
  creds.city = core::LocalizedText{{QStringLiteral("de"), QStringLiteral("Berlin")}};
  SystemTunnel::describe(p, creds, kRef);
  EXPECT_EQ(p.serverAddress, QStringLiteral(", DE"));
}

TEST(SystemTunnel, RemoveWipesTheExtensionAndTheConfiguration) {
  BackEnd b;
  ASSERT_TRUE(QCoro::waitFor(b.tunnel->start(BackEnd::credentials(), kRef, false)));
  // The shared pointer keeps the configuration alive for the checks, since the removal makes the
  // tunnel let go of it.
  auto config = b.preferences.created.front();
  b.defaults->setBoolean(QStringLiteral("onDemand.armed"), true);
  QCoro::waitFor(b.tunnel->remove());
  ASSERT_EQ(config->link.requests.size(), 1);
  EXPECT_TRUE(config->link.requests.front()->wipe);
  EXPECT_EQ(config->removals, 1);
  EXPECT_FALSE(b.tunnel->manager());
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("onDemand.armed")));
  // The status handler must be detached too, or the removed configuration could go on reporting to
  // the tunnel.
  EXPECT_TRUE(config->handlers.isEmpty());
}

}  // namespace
}  // namespace systemtunnel
