// The application's service client and tunnel controller in the world of scripts/run,
// started by world_connect.sh inside the client's namespaces with the daemon serving "run
// -app" for this program: the client reaches the service stand-in by the built-in host names
// through the world's own hosts file and authority, signs in with the printed code,
// registers this device's key, fetches a location's credentials and starts them with the
// kill switch; the service then answers through the tunnel, a request forced outside it is
// dropped, and a stop ends the session. Without TOLVO_E2E_WORLD the test is skipped.
#include <sys/prctl.h>

#include <chrono>

#include <gtest/gtest.h>
#include <QCoroTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "api/api.h"
#include "app/daemonclient/vault_daemon.h"
#include "app/harness/qt_printers.h"
#include "core/shared.h"
#include "daemonclient/helper_tunnel.h"
#include "shared/curl_transport.h"
#include "shared/host_chain.h"
#include "shared/http.h"
#include "shared/wireguard_key.h"

namespace {

using core::TunnelStatus;
using daemonclient::HelperIPC;
using daemonclient::HelperSetup;
using daemonclient::HelperTunnel;
using daemonclient::Keychain;

QString q(const char* text) { return QString::fromUtf8(text); }

// The code the service stand-in printed last for `email`.
std::optional<QString> printedCode(const QString& email) {
  QFile codes(qEnvironmentVariable("TOLVO_E2E_CODES"));
  if (!codes.open(QIODevice::ReadOnly)) return std::nullopt;
  std::optional<QString> code;
  const QRegularExpression line(q("^sign-in code for (\\S+): (\\d{6})$"));
  for (const QByteArray& text : codes.readAll().split('\n')) {
    const auto match = line.match(QString::fromUtf8(text));
    if (match.hasMatch() && match.captured(1) == email) code = match.captured(2);
  }
  return code;
}

// curl's exit status for `arguments`; 0 when the request was answered.
int curl(QStringList arguments, QByteArray* output = nullptr) {
  QProcess process;
  process.start(q("curl"), QStringList{q("-sS"), q("--max-time"), q("4")} + arguments);
  if (!process.waitForFinished(10000)) return -1;
  if (output) *output = process.readAllStandardOutput();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class WorldE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("TOLVO_E2E_WORLD")) {
      GTEST_SKIP() << "runs only inside world_connect.sh";
    }
    // The daemon's caller check accepts only a program that cannot be traced.
    ::prctl(PR_SET_DUMPABLE, 0);
    defaults = std::make_unique<core::Defaults>(folder.path());

    chain = std::make_unique<shared::HostChain>(shared::HostChain::Setup{
        .defaults = defaults.get(),
        .vault = shared::vaultOf(vault),
        .appHeader = core::Shared::appHeader(),
    });
    api::API::Setup a;
    a.send = api::API::through(*chain, shared::httpTransport({}, &reach));
    a.vault = &vault;
    a.defaults = defaults.get();
    a.lang = [] { return q("en"); };
    a.directRoutesFile = folder.path() + q("/direct-routes.json");
    client = std::make_unique<api::API>(std::move(a));

    HelperSetup::Environment s;
    s.bundlePath = q("/Applications/TolvoVPN.app");
    s.applicationsFolder = q("/Applications/");
    s.expectedBuild = qEnvironmentVariable("TOLVO_E2E_BUILD");
    s.send = [ipc = HelperIPC()](daemonclient::Request r, std::chrono::milliseconds t) {
      return ipc.send(std::move(r), t);
    };
    s.otherVPNConnected = []() -> QCoro::Task<bool> { co_return false; };
    s.runAsAdmin = [](QStringList, QString) -> QCoro::Task<bool> { co_return false; };
    s.sleep = [](std::chrono::milliseconds p) { return QCoro::sleepFor(p); };
    s.dropVaultCache = [] {};
    s.localize = [](const QString& key) { return key; };
    setup = std::make_unique<HelperSetup>(std::move(s));

    HelperTunnel::Environment env;
    env.send = [ipc = HelperIPC()](daemonclient::Request r, std::chrono::milliseconds t) {
      return ipc.send(std::move(r), t);
    };
    env.vault = &vault;
    env.defaults = defaults.get();
    env.setup = setup.get();
    env.now = [] { return QDateTime::currentDateTimeUtc(); };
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
  daemonclient::testing::VaultDaemon vaultDaemon;
  Keychain vault{HelperIPC(vaultDaemon.path())};
  std::unique_ptr<core::Defaults> defaults;
  shared::HostReach reach;
  std::unique_ptr<shared::HostChain> chain;
  std::unique_ptr<api::API> client;
  std::unique_ptr<HelperSetup> setup;
  std::unique_ptr<HelperTunnel> tunnel;
};

TEST_F(WorldE2E, SignInConnectThroughTheTunnelAndStop) {
  const QString email = q("new@example.com");
  // Sign-in with the printed code.
  ASSERT_TRUE(QCoro::waitFor(client->otpRequest(email, q("signin"))));
  const auto code = printedCode(email);
  ASSERT_TRUE(code) << "no code printed";
  const auto user = QCoro::waitFor(client->otpVerify(email, *code, q("2026-01")));
  ASSERT_TRUE(user) << user.error().code.toStdString();
  EXPECT_EQ(user->email, email);
  const auto entitlement = QCoro::waitFor(client->entitlement());
  ASSERT_TRUE(entitlement) << entitlement.error().code.toStdString();
  EXPECT_EQ(entitlement->status, q("active"));

  // Locations in several countries; an unchanged list is not sent again.
  const auto locations = QCoro::waitFor(client->locations(false));
  ASSERT_TRUE(locations && *locations);
  QSet<QString> countries;
  for (const auto& location : (*locations)->all()) countries.insert(location.countryCode);
  EXPECT_GE(countries.size(), 3);
  const auto again = QCoro::waitFor(client->locations(true));
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);

  // This device's key, registered as the application registers it.
  const auto key = shared::WireGuardKey::generate();
  ASSERT_TRUE(key);
  const auto publicKey = shared::WireGuardKey::publicKey(*key);
  ASSERT_TRUE(publicKey);
  const QByteArray description =
      R"({"installationId":"i-world","name":"Mac","platform":"macos","wgPublicKey":")" +
      publicKey->toBase64() + R"("})";
  const auto registered = QCoro::waitFor(
      client->raw("POST", q("/v1/me/devices"), description, true, 10, shared::HeaderFields()));
  ASSERT_TRUE(registered) << registered.error().code.toStdString();
  const auto device = core::JSONDecoder::api().decode<core::RegisteredDevice>(registered->body);
  ASSERT_TRUE(device);
  ASSERT_TRUE(vault.set(q("device-id"), device->id.toUtf8()));
  ASSERT_TRUE(vault.set(q("connect-token"), device->connectToken.toUtf8()));
  ASSERT_TRUE(vault.set(q("wg-private-key"), *key));

  // The credentials of Stockholm, started with the kill switch.
  const auto connection = QCoro::waitFor(client->connect(device->id, q("se-sto"), q("normal")));
  ASSERT_TRUE(connection) << connection.error().code.toStdString();
  EXPECT_EQ(connection->result.locationId, q("se-sto"));
  EXPECT_EQ(connection->result.countryCode, q("SE"));
  ASSERT_TRUE(vault.set(q("connect-se-sto-normal"), connection->body));
  QCoro::waitFor(tunnel->load());
  const auto started =
      QCoro::waitFor(tunnel->start(connection->result, q("connect-se-sto-normal"), true));
  ASSERT_TRUE(started) << started.error().message.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tunnel->status() == TunnelStatus::connected; }, 30000));

  // Through the tunnel: the server stand-in's page on its tunnel address, and the service.
  QByteArray page;
  EXPECT_EQ(
      curl({q("--resolve"), q("api.tolvovpn.com:443:10.66.0.1"), q("https://api.tolvovpn.com/")},
           &page),
      0);
  EXPECT_EQ(page, "{}");
  const auto me = QCoro::waitFor(client->me());
  ASSERT_TRUE(me) << me.error().code.toStdString();
  EXPECT_EQ(me->email, email);
  // Forced out of the physical link instead, the request is dropped by the kill switch.
  EXPECT_NE(curl({q("--interface"), qEnvironmentVariable("TOLVO_E2E_LINK"),
                  q("https://api.tolvovpn.com/v1/broadcasts")}),
            0);

  tunnel->stop();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return tunnel->status() == TunnelStatus::disconnected; }, 30000));
  EXPECT_TRUE(QCoro::waitFor(client->logout()));
}

}  // namespace
