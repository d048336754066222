// Leaving the account: the sign-out with and without the device's removal, online and
// offline, what the session wipe takes and keeps, an attempt that outlives it, and the
// account deletion, refused and accepted.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "model/vault_keys.h"
#include "shared/config_store.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using testing::ModelBench;
using testing::okAnswer;
using testing::refused;
using testing::someUser;

const QString kLogout = u"POST /v1/auth/logout"_s;
const QString kRemoveDevice = u"DELETE /v1/me/devices/dev-1"_s;
const QString kDeleteMe = u"DELETE /v1/me"_s;

core::PlanList somePlans() {
  core::Plan plan;
  plan.id = u"p-pro"_s;
  plan.name.en = u"Pro"_s;
  plan.status = u"active"_s;
  return core::PlanList{{plan}};
}

// Every key of the shared defaults with its value.
QMap<QString, QVariant> contents(const core::Defaults& d) {
  QMap<QString, QVariant> out;
  for (const QString& key : d.keys()) out.insert(key, d.object(key).value_or(QVariant()));
  return out;
}

// A signed-in, serving computer with a registered device, a cached configuration,
// queued reports, the widget's and the tunnel side's records, and settings of its own.
class SignOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
    bench.service.answer = [this](const Call& call) {
      sent << QString::fromUtf8(call.method) + u' ' + call.path;
      return serviceAnswer ? serviceAnswer(call) : api::fake::noAnswer();
    };

    core::Defaults& d = *bench.defaults;
    d.set(core::keys::lang, u"fa"_s);
    d.set(core::keys::onDemandArmed, true);
    d.set(core::keys::onDemandHold, u"USER"_s);
    d.set(core::keys::serverType, u"stealth"_s);
    d.set(core::keys::stealthOn, true);
    d.set(core::keys::killSwitch, true);
    d.set(core::keys::clientCountry, u"DE"_s);
    d.setData(core::keys::reportQueue.name, "[]");
    d.setData(core::keys::islandSent.name, "{}");
    d.set(core::keys::islandSentAt, bench.now);
    d.setData(core::keys::islandUpdateSent.name, "{}");
    d.setData(core::keys::widgetUsage.name, "{}");
    d.set(core::keys::widgetUsageAt, bench.now);
    d.setData(core::keys::widgetPlan.name, "{}");
    d.set(core::keys::widgetPlanAt, bench.now);
    d.set(core::keys::tunnelRow, u"nl-ams|normal"_s);
    d.set(core::keys::tunnelTrying, true);
    d.setData(core::keys::tunnelTryOutcome.name, "{}");
    ASSERT_TRUE(
        shared::ConfigStore::store(bench.vault, u"nl-ams"_s, u"normal"_s, "{}", bench.now, d));

    for (const QString& key :
         {vault::kDeviceId, vault::kConnectToken, vault::kPrivateKey, vault::kInstallationId,
          api::kAccessTokenKey, api::kRefreshTokenKey, u"api-hosts-envelope"_s}) {
      bench.vault.values.insert(key, key == vault::kDeviceId ? "dev-1" : "x");
    }

    m = bench.make();
    m->setOnboarded(true);
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setVpnExplained(true);
    m->setTheme(u"dark"_s);
    m->setUser(someUser());
    m->setEntitlement(testing::servingEntitlement());
    m->setEntitlementAt(bench.now);
    m->setPlans(somePlans());
    m->setLocations(testing::locations({{"nl-ams", "normal"}}));
    m->setSelections({{u"normal"_s, testing::rowKey("nl-ams", "normal")}});
    m->setFavorites({testing::rowKey("nl-ams", "normal")});
    m->setRecents({testing::rowKey("nl-ams", "normal")});
    m->setShield(core::ShieldSettings{});
    m->setBroadcasts({broadcast()});
    m->setDismissedBroadcasts({u"b-0"_s});
    m->setChangeBlockedUntil(bench.now.addDays(1));
    m->setTryNormalAfter(bench.now.addDays(1));
    m->setConn(Conn::connected());
    sent.clear();
  }

  static core::Broadcast broadcast() {
    core::Broadcast b;
    b.id = u"b-1"_s;
    b.startsAt = QDateTime(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC);
    b.endsAt = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    return b;
  }

  // How many bulk removals the vault saw since `announced` and `writes` were read:
  // every write announces as well, so what is left are the removals' announcements.
  [[nodiscard]] int removalsSince(int announced, int writes) const {
    return (bench.vault.announced - announced) - (bench.vault.writes - writes);
  }

  ModelBench bench;
  std::function<shared::Result(const Call&)> serviceAnswer;
  QStringList sent;
  std::unique_ptr<AppModel> m;
};

TEST_F(SignOutTest, TheServiceHearsOfTheRemovalOnlyWithADeviceIdAndTheWipeNeverWaitsForIt) {
  const struct {
    const char* name;
    bool alsoRemove;
    bool deviceKnown;
    bool online;
    QStringList sent;
  } cases[] = {
      {"remove, no device id", true, false, true, {kLogout}},
      {"remove, with a device id", true, true, true, {kRemoveDevice, kLogout}},
      {"keep the device", false, true, true, {kLogout}},
      {"remove, offline", true, true, false, {kRemoveDevice, kLogout}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh account on the same computer
    bench.tunnel->stops = 0;
    if (!c.deviceKnown) m->setDeviceID(std::nullopt);
    serviceAnswer = [&c](const Call&) {
      return c.online ? api::fake::answer(204) : api::fake::noAnswer();
    };
    sent.clear();
    QCoro::waitFor(m->signOut(c.alsoRemove));
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(bench.tunnel->stops, 1);
    EXPECT_FALSE(m->user());
    EXPECT_EQ(m->stage(), Stage::signIn);
    EXPECT_EQ(QStringList(bench.vault.values.keys()),
              (QStringList{vault::kInstallationId, vault::kPrivateKey}));
  }
}

TEST_F(SignOutTest, TheWipeTakesTheAccountAndLeavesThisComputersSettings) {
  const int attempt = ::model::testing::ledger(*m).attempt;
  const int announced = bench.vault.announced;
  const int writes = bench.vault.writes;
  const core::Defaults& d = *bench.defaults;
  QCoro::waitFor(m->signOut(false));

  EXPECT_EQ(::model::testing::ledger(*m).attempt, attempt + 1);
  EXPECT_EQ(removalsSince(announced, writes), 1);
  EXPECT_EQ(QStringList(bench.vault.values.keys()),
            (QStringList{vault::kInstallationId, vault::kPrivateKey}));

  // The account's state, in the model and in the store.
  EXPECT_FALSE(m->deviceID());
  EXPECT_FALSE(m->entitlement());
  EXPECT_FALSE(m->shield());
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_TRUE(m->locations().isEmpty());
  EXPECT_TRUE(m->selections().isEmpty());
  EXPECT_TRUE(m->favorites().isEmpty());
  EXPECT_TRUE(m->recents().isEmpty());
  EXPECT_FALSE(m->changeBlockedUntil());
  EXPECT_FALSE(m->tryNormalAfter());
  EXPECT_EQ(m->serverType(), model::ServerType::automatic);
  EXPECT_EQ(d.value(core::keys::serverType), u"auto"_s);
  EXPECT_EQ(d.codable<QList<core::Location>>(core::keys::locations), QList<core::Location>());
  EXPECT_EQ(d.codable<QList<core::RowKey>>(core::keys::favorites), QList<core::RowKey>());
  EXPECT_EQ(d.codable<QList<core::RowKey>>(core::keys::recents), QList<core::RowKey>());
  EXPECT_EQ((d.codable<QMap<QString, core::RowKey>>(core::keys::selection)),
            (QMap<QString, core::RowKey>()));
  for (const QString& key : {u"user"_s,
                             u"entitlement"_s,
                             u"entitlementAt"_s,
                             u"shield"_s,
                             u"shieldAt"_s,
                             u"changeBlockedUntil"_s,
                             u"tryNormalAfter"_s,
                             u"reportQueue"_s,
                             u"island.sent"_s,
                             u"island.sentAt"_s,
                             u"island.updateSent"_s,
                             u"widget.usage"_s,
                             u"widget.usageAt"_s,
                             u"widget.plan"_s,
                             u"widget.planAt"_s,
                             u"tunnel.row"_s,
                             u"tunnel.tryOutcome"_s,
                             u"tunnel.trying"_s,
                             u"configAt.nl-ams.normal"_s,
                             u"lastConfig.normal"_s}) {
    EXPECT_FALSE(d.contains(key)) << key.toStdString();
  }

  // What belongs to this computer and its user stays.
  EXPECT_TRUE(m->onboarded());
  EXPECT_EQ(m->acceptedPrivacy(), kCurrentPrivacyVersion);
  EXPECT_TRUE(m->vpnExplained());
  EXPECT_EQ(m->theme(), u"dark"_s);
  EXPECT_EQ(m->plans(), somePlans());
  EXPECT_EQ(m->broadcasts(), QList<core::Broadcast>{broadcast()});
  EXPECT_EQ(m->dismissedBroadcasts(), QSet<QString>{u"b-0"_s});
  EXPECT_TRUE(m->killSwitch());
  EXPECT_TRUE(m->stealthOn());
  EXPECT_EQ(d.value(core::keys::theme), u"dark"_s);
  EXPECT_TRUE(d.value(core::keys::onboarded));
  EXPECT_EQ(d.get(core::keys::privacy), kCurrentPrivacyVersion);
  EXPECT_EQ(d.codable<core::PlanList>(core::keys::plans), somePlans());
  EXPECT_EQ(d.get(core::keys::broadcastsDismissed), QStringList{u"b-0"_s});
  EXPECT_EQ(d.value(core::keys::clientCountry), u"DE"_s);
  EXPECT_EQ(d.value(core::keys::lang), u"fa"_s);
}

// The latencies go with the account, and so do the times they were measured: the next
// account on this computer measures its rows at once instead of reading "None" for minutes.
TEST_F(SignOutTest, TheNextAccountMeasuresItsRowsAtOnce) {
  QStringList probed;
  bench.measure = [&](QString host, int) -> QCoro::Task<std::optional<int>> {
    probed << host;
    co_return 25;
  };
  m->setConn(Conn::disconnected());
  QCoro::waitFor(m->probeLatency());
  ASSERT_EQ(probed, QStringList{u"nl-ams.probe"_s});

  QCoro::waitFor(m->signOut(false));
  EXPECT_TRUE(m->latency().isEmpty());

  // Signing in again a minute later, with the same list.
  bench.now = bench.now.addSecs(60);
  probed.clear();
  m->setUser(someUser());
  m->setLocations(testing::locations({{"nl-ams", "normal"}}));
  QCoro::waitFor(m->probeLatency());
  EXPECT_EQ(probed, QStringList{u"nl-ams.probe"_s});
  EXPECT_EQ(m->latency(), (QMap<core::RowKey, int>{{testing::rowKey("nl-ams", "normal"), 25}}));
}

TEST_F(SignOutTest, AnAttemptWaitingForTheServiceDuringASignOutDropsItsAnswer) {
  // The answer comes back only after the sign-out has run to its end.
  std::optional<QCoro::Task<>> signingOut;
  serviceAnswer = [&](const Call& call) -> shared::Result {
    if (call.path != u"/v1/connect") return api::fake::answer(204);
    signingOut.emplace(m->signOut(false));
    EXPECT_TRUE(testing::spinUntil([&] { return !m->user(); }));
    return api::fake::answer(
        200, R"({"machineId":"m-1","locationId":"nl-ams","kind":"normal","countryCode":"NL",)"
             R"("issuedAt":"2026-12-01T10:00:00Z","wireguard":{"address":"10.66.0.7/32"}})");
  };
  bench.tunnel->ready = true;
  m->setConn(Conn::disconnected());
  m->connectTo(testing::rowKey("nl-ams", "normal"));
  ASSERT_TRUE(testing::spinUntil([&] { return signingOut.has_value(); }));
  testing::spinFor(std::chrono::milliseconds(30));

  EXPECT_TRUE(bench.tunnel->starts.isEmpty());
  EXPECT_FALSE(m->result());
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_FALSE(bench.defaults->contains(u"configAt.nl-ams.normal"_s));
  EXPECT_EQ(QStringList(bench.vault.values.keys()),
            (QStringList{vault::kInstallationId, vault::kPrivateKey}));
}

TEST_F(SignOutTest, ARefusedDeletionReachesTheCallerAndChangesNothing) {
  const struct {
    shared::Result answer;
    api::APIError error;
  } cases[] = {
      {refused(400, "INVALID_CODE"), {u"INVALID_CODE"_s, std::nullopt}},
      {refused(429, "RATE_LIMITED", 60), {u"RATE_LIMITED"_s, 60}},
  };
  for (const auto& c : cases) {
    serviceAnswer = [&c](const Call&) { return c.answer; };
    const auto store = contents(*bench.defaults);
    const auto vault = bench.vault.values;
    const auto outcome = QCoro::waitFor(m->deleteAccount(u"123456"_s));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.error);
    EXPECT_EQ(contents(*bench.defaults), store);
    EXPECT_EQ(bench.vault.values, vault);
    EXPECT_EQ(bench.tunnel->stops, 0);
    EXPECT_TRUE(m->user());
    EXPECT_FALSE(m->deletion());
    EXPECT_EQ(m->stage(), Stage::home);
  }
  EXPECT_EQ(sent, (QStringList{kDeleteMe, kDeleteMe}));
  EXPECT_EQ(QJsonDocument::fromJson(bench.service.calls.last().body.value()).object(),
            (QJsonObject{{u"code"_s, u"123456"_s}}));
}

TEST_F(SignOutTest, AnAcceptedDeletionLeavesTheFirstRunBehind) {
  serviceAnswer = [](const Call&) { return api::fake::answer(200, "{}"); };
  m->setOnDemand(true);
  const int announced = bench.vault.announced;
  const int writes = bench.vault.writes;
  int deletions = 0;
  QObject::connect(m.get(), &AppModel::deletionChanged, [&] { ++deletions; });

  const auto outcome = QCoro::waitFor(m->deleteAccount(u"123456"_s));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(bench.tunnel->stops, 1);
  EXPECT_EQ(removalsSince(announced, writes), 2);  // the session's, then the whole vault's
  EXPECT_TRUE(bench.vault.values.isEmpty());

  const core::Defaults& d = *bench.defaults;
  const QMap<QString, QVariant> expected{
      {u"lang"_s, u"fa"_s},
      {u"onDemand.armed"_s, true},
      {u"onDemand.hold"_s, u"USER"_s},
      {u"onboarded"_s, false},
      {u"vpnExplained"_s, false},
      {u"stealthOn"_s, false},
      {u"onDemand.on"_s, false},
      {u"broadcasts"_s, QByteArray("[]")},
      {u"broadcastsDismissed"_s, QStringList()},
  };
  EXPECT_EQ(contents(d), expected);

  EXPECT_FALSE(m->onboarded());
  EXPECT_FALSE(m->acceptedPrivacy());
  EXPECT_FALSE(m->plans());
  EXPECT_FALSE(m->onDemand());
  EXPECT_TRUE(m->broadcasts().isEmpty());
  EXPECT_TRUE(m->dismissedBroadcasts().isEmpty());
  EXPECT_TRUE(m->deletion());
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(m->stage(), Stage::deleted);
}

// The session wipe keeps this computer's settings, but a deletion wipes the store: a new
// account in the same run starts with the defaults the screens show, not the old choices.
TEST_F(SignOutTest, AfterADeletionANewAccountStartsWithTheDefaults) {
  m->setProtocolPref(u"wireguard"_s);
  m->setDirectSites(false);
  m->setSwitchBack(false);
  m->setNotifyMoves(false);
  m->setShowRecents(false);
  m->setConn(Conn::disconnected());
  serviceAnswer = [](const Call& call) {
    if (call.path != u"/v1/connect") return api::fake::answer(200, "{}");
    const QJsonObject body = QJsonDocument::fromJson(call.body.value()).object();
    return api::fake::answer(
        200,
        u"{\"machineId\":\"m-1\",\"locationId\":\"%1\",\"kind\":\"%2\","
        u"\"countryCode\":\"NL\",\"city\":{\"en\":\"Amsterdam\"},\"issuedAt\":\"2026-12-01T10:00:"
        u"00Z\","
        u"\"wireguard\":{\"address\":\"10.66.0.7/32\"}}"_s
            .arg(body.value(u"locationId"_s).toString(), body.value(u"kind"_s).toString())
            .toUtf8());
  };
  ASSERT_TRUE(QCoro::waitFor(m->deleteAccount(u"123456"_s)));

  // Signing up again, as the screens do it.
  m->setDeletion(std::nullopt);
  m->setOnboarded(true);
  m->setAcceptedPrivacy(kCurrentPrivacyVersion);
  m->setUser(someUser());
  m->setEntitlement(testing::servingEntitlement());
  m->setEntitlementAt(bench.now);
  m->setLocations(testing::locations({{"nl-ams", "normal"}, {"nl-ams", "stealth"}}));
  m->setDeviceID(u"dev-2"_s);
  bench.tunnel->ready = true;
  m->connectTo(std::nullopt);
  ASSERT_TRUE(testing::spinUntil([&] { return !bench.tunnel->starts.isEmpty(); }));

  const auto& start = bench.tunnel->starts.back();
  EXPECT_FALSE(start.killSwitch);
  EXPECT_EQ(start.result.kind, u"normal"_s);

  // The model reads as a model made afresh over the same store.
  const auto fresh = bench.make();
  EXPECT_EQ(m->protocolPref(), fresh->protocolPref());
  EXPECT_EQ(m->protocolPref(), u"auto"_s);
  EXPECT_EQ(m->directSites(), fresh->directSites());
  EXPECT_TRUE(m->directSites());
  EXPECT_EQ(m->killSwitch(), fresh->killSwitch());
  EXPECT_EQ(m->serverType(), fresh->serverType());
  EXPECT_EQ(m->stealthOn(), fresh->stealthOn());
  EXPECT_EQ(m->switchBack(), fresh->switchBack());
  EXPECT_EQ(m->notifyMoves(), fresh->notifyMoves());
  EXPECT_EQ(m->showRecents(), fresh->showRecents());
  EXPECT_EQ(m->theme(), fresh->theme());
  EXPECT_EQ(m->clientCountry(), fresh->clientCountry());
}

}  // namespace
}  // namespace model
