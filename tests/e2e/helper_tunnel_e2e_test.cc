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
    tunnel = std::make_unique<HelperTunnel>(std::move(env));
  }

  void TearDown() override {
    tunnel.reset();
    QTest::qWait(700);
  }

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

  QFile answer(QStringLiteral(TOLVO_FIXTURES "/ipc/connect-normal.json"));
  ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
  ASSERT_TRUE(vault.set(q("device-id"), QByteArray("dev-e2e")));
  ASSERT_TRUE(vault.set(q("connect-token"), QByteArray("token-e2e")));
  ASSERT_TRUE(vault.set(q("wg-private-key"), QByteArray(32, '\x11')));
  ASSERT_TRUE(vault.set(q("connect-nl-ams-normal"), answer.readAll()));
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

}  // namespace
}  // namespace daemonclient
