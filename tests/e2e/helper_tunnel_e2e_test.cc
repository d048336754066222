// The tunnel controller against the real daemon, started by helper_tunnel_run.sh with
// "run -app" naming this test program in private namespaces: the daemon accepts the
// start payload as built, and a stop ends the session. The vault is a stand-in: the
// real one lives under /Library, which the namespaces do not make private. Without
// TOLVO_E2E_DAEMON the tests are skipped.
#include <chrono>

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/daemonclient/vault_daemon.h"
#include "app/harness/qt_printers.h"
#include "app/shared/signing.h"
#include "daemonclient/helper_tunnel.h"

namespace daemonclient {
namespace {

using namespace std::chrono_literals;
using core::TunnelStatus;

QString q(const char* text) { return QString::fromUtf8(text); }

class HelperTunnelE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("TOLVO_E2E_DAEMON")) {
      GTEST_SKIP() << "runs only inside helper_tunnel_run.sh";
    }
    // The daemon's caller check accepts only a program that cannot be traced.
    ::prctl(PR_SET_DUMPABLE, 0);
    HelperSetup::Environment s;
    s.bundlePath = q("/Applications/TolvoVPN.app");
    s.applicationsFolder = q("/Applications/");
    s.expectedBuild = qEnvironmentVariable("TOLVO_E2E_BUILD");
    s.send = [ipc = HelperIPC()](Request r, std::chrono::milliseconds t) {
      return ipc.send(std::move(r), t);
    };
    s.otherVPNConnected = []() -> QCoro::Task<bool> { co_return false; };
    s.runAsAdmin = [](QStringList, QString) -> QCoro::Task<bool> { co_return false; };
    s.sleep = [](std::chrono::milliseconds p) { return QCoro::sleepFor(p); };
    s.dropVaultCache = [] {};
    s.localize = [](const QString& key) { return key; };
    setup = std::make_unique<HelperSetup>(std::move(s));

    defaults = std::make_unique<core::Defaults>(folder.path());
    HelperTunnel::Environment env;
    env.send = [ipc = HelperIPC()](Request r, std::chrono::milliseconds t) {
      return ipc.send(std::move(r), t);
    };
    env.vault = &vault;
    env.defaults = defaults.get();
    env.setup = setup.get();
    env.now = [] { return QDateTime::currentDateTimeUtc(); };
    // Pauses a tenth as long, so that the last one has ended before the program does.
    env.sleep = [](std::chrono::milliseconds p) { return QCoro::sleepFor(p / 10); };
    env.directRoutesFile = [this] { return folder.path() + q("/direct-routes.json"); };
    env.notify = [](const QString&) {};
    env.postMove = [](const shared::AutoNotice&) {};
    env.hostKeys = {{q("k2026c"), hostKey.publicKey()}};
    tunnel = std::make_unique<HelperTunnel>(std::move(env));
  }

  void TearDown() override {
    tunnel.reset();
    QTest::qWait(700);
  }

  // An account and the credentials of "nl-ams" in the vault.
  void signedIn() {
    QFile answer(QStringLiteral(TOLVO_FIXTURES "/ipc/connect-normal.json"));
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(vault.set(q("device-id"), QByteArray("dev-e2e")));
    ASSERT_TRUE(vault.set(q("connect-token"), QByteArray("token-e2e")));
    ASSERT_TRUE(vault.set(q("wg-private-key"), QByteArray(32, '\x11')));
    ASSERT_TRUE(vault.set(q("connect-nl-ams-normal"), answer.readAll()));
  }

  // The service's signing key for host lists, made for the test.
  shared::testing::SigningKey hostKey;
  QTemporaryDir folder;
  testing::VaultDaemon vaultDaemon;
  Keychain vault{HelperIPC(vaultDaemon.path())};
  std::unique_ptr<HelperSetup> setup;
  std::unique_ptr<core::Defaults> defaults;
  std::unique_ptr<HelperTunnel> tunnel;
};

TEST_F(HelperTunnelE2E, TheDaemonTakesTheStartAndTheStop) {
  QCoro::waitFor(tunnel->load());
  ASSERT_TRUE(tunnel->last());
  EXPECT_EQ(tunnel->status(), TunnelStatus::disconnected);
  EXPECT_EQ(setup->state(), HelperSetup::State::Ready);

  ASSERT_NO_FATAL_FAILURE(signedIn());
  defaults->setText(q("clientNetwork.wifi"), q("AS3320"));

  core::ConnectResult result;
  result.locationId = q("nl-ams");
  result.kind = q("normal");
  const auto started = QCoro::waitFor(tunnel->start(result, q("connect-nl-ams-normal"), false));
  ASSERT_TRUE(started) << started.error().message.toStdString();
  EXPECT_NE(tunnel->status(), TunnelStatus::disconnected);
  EXPECT_EQ(tunnel->last()->locationId, q("nl-ams"));

  tunnel->stop();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return tunnel->status() == TunnelStatus::disconnected; }, 30000));
}

// A signed host list the daemon would refuse as sent (a trailing-dot host, 65 more) and
// a network's back-off of 150: the application keeps and sends only what the daemon
// takes, and the daemon accepts the start.
TEST_F(HelperTunnelE2E, TheDaemonTakesAStartBuiltFromDataItWouldRefuse) {
  QCoro::waitFor(tunnel->load());
  ASSERT_TRUE(tunnel->last());

  shared::Vault hostVault;
  hostVault.get = [this](const QString& key) { return vault.get(key); };
  hostVault.set = [this](const QString& key, const QByteArray& value) {
    return vault.set(key, value);
  };
  QStringList hosts = {q("api.example.com.")};
  for (int i = 1; i <= 65; ++i) hosts.append(q("h%1.example").arg(i));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const auto list = shared::testing::payload(7, now.addDays(-1), now.addDays(30), hosts);
  ASSERT_TRUE(shared::ApiHosts::offer(shared::testing::envelope(list, hostKey, q("k2026c")), now,
                                      {{q("k2026c"), hostKey.publicKey()}}, hostVault, *defaults));
  const auto kept = defaults->codable<shared::ApiHostsPayload>(q("apiHosts"));
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->hosts.size(), 64);
  EXPECT_EQ(kept->hosts.front().host, q("h1.example"));
  defaults->setText(q("lastGoodHost"), q("api.example.com."));  // as an older build kept it
  defaults->setDate(q("lastGoodHostAt"), now);

  // Automatic mode on a normal start with a cut: the per-network kinds go with it.
  defaults->setData(q("entitlement"),
                    R"({"features":{"autoServerType":true},"serving":true,)"
                    R"("cycleEnd":"2099-01-01T00:00:00Z","stealth":{"exhausted":false}})");
  defaults->setBoolean(q("serverType.migrated"), true);
  defaults->setTextMap(
      q("serverType.targets"),
      QMap<QString, QString>{{q("normal"), q("nl-ams")}, {q("stealth"), q("de-fra-s")}});
  defaults->setCodable(q("startPlan"), shared::StartPlan{true, 13.0});
  shared::AutoEntry entry;
  entry.network = q("wifi|AS3320");
  entry.kind = q("stealth");
  entry.since = now.addDays(-1);
  entry.usedAt = now.addSecs(-60);
  entry.backoff = 150;
  defaults->setCodable(q("serverType.networks"), QList<shared::AutoEntry>{entry});

  ASSERT_NO_FATAL_FAILURE(signedIn());

  core::ConnectResult result;
  result.locationId = q("nl-ams");
  result.kind = q("normal");
  const auto started = QCoro::waitFor(tunnel->start(result, q("connect-nl-ams-normal"), false));
  ASSERT_TRUE(started) << started.error().message.toStdString();
  ASSERT_TRUE(tunnel->lastStart());
  ASSERT_TRUE(tunnel->lastStart()->hosts.list);
  EXPECT_EQ(tunnel->lastStart()->hosts.list->hosts.size(), 64);
  ASSERT_TRUE(tunnel->lastStart()->kinds);
  ASSERT_EQ(tunnel->lastStart()->kinds->size(), 1);
  EXPECT_EQ(tunnel->lastStart()->kinds->front().backoff, 100);
  EXPECT_NE(tunnel->status(), TunnelStatus::disconnected);

  tunnel->stop();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return tunnel->status() == TunnelStatus::disconnected; }, 30000));
}

}  // namespace
}  // namespace daemonclient
