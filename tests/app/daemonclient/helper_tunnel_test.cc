// The daemon-backed tunnel controller against a stand-in daemon and vault: the start
// payload, polling, daemon restarts, batches, mirrors, stops, the debounced pushes, and
// the order of answers. The stand-ins answer in process, so the tests run as any user.
#include "daemonclient/helper_tunnel.h"

#include <atomic>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "app/daemonclient/fixtures.h"
#include "app/daemonclient/in_process.h"
#include "app/daemonclient/test_listener.h"
#include "app/daemonclient/tunnel_daemon.h"
#include "app/daemonclient/vault_daemon.h"
#include "app/harness/qt_printers.h"
#include "app/shared/signing.h"
#include "shared/host_chain.h"

namespace daemonclient {
namespace {

using namespace std::chrono_literals;
using core::TunnelStatus;
using nlohmann::json;
using std::chrono::milliseconds;
using testing::at;
using testing::ipcFixture;
using testing::TempFolder;
using testing::TunnelDaemon;
using testing::VaultDaemon;

QString q(const char* text) { return QString::fromUtf8(text); }

// Pauses that end only when the test says so; each one asked is recorded.
class Pauses {
 public:
  QCoro::Task<> sleep(milliseconds pause) {
    asked.push_back(pause);
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    timer->start(1h);
    pending_.push_back({pause, timer});
    co_await *timer;
  }
  // Ends the pending pauses of this length (every one for 0); how many ended.
  int fire(milliseconds pause = 0ms) {
    int n = 0;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (pause == 0ms || it->first == pause) {
        it->second->start(0);
        it = pending_.erase(it);
        ++n;
      } else {
        ++it;
      }
    }
    return n;
  }
  [[nodiscard]] int pending(milliseconds pause) const {
    int n = 0;
    for (const auto& p : pending_) n += p.first == pause ? 1 : 0;
    return n;
  }
  [[nodiscard]] bool any() const { return !pending_.empty(); }

  QList<milliseconds> asked;

 private:
  QList<std::pair<milliseconds, std::shared_ptr<QTimer>>> pending_;
};

core::ConnectResult result(const char* location, const char* kind) {
  core::ConnectResult r;
  r.locationId = q(location);
  r.kind = q(kind);
  return r;
}

QByteArray privateKey(int size = 32) { return QByteArray(size, '\x07'); }

// Public: the case tables' lambdas arrange through a reference to the fixture.
class HelperTunnelTest : public ::testing::Test {
 public:
  void SetUp() override {
    daemon.setState({{"status", "disconnected"}, {"run", "run-1"}});
    setup = std::make_unique<HelperSetup>(setupEnvironment());
    tunnel = std::make_unique<HelperTunnel>(environment());
    tunnel->setOnStatus([this](TunnelStatus s) { statuses.push_back(s); });
  }

  void TearDown() override {
    tunnel.reset();
    // Tasks left waiting end once their pause does, finding the controller gone.
    while (pauses.any()) {
      pauses.fire();
      QTest::qWait(5);
    }
    releaseHeld();
    QTest::qWait(20);
  }

  HelperSetup::Environment setupEnvironment() {
    HelperSetup::Environment env;
    env.bundlePath = q("/Applications/TolvoVPN.app");
    env.applicationsFolder = q("/Applications/");
    env.expectedBuild = q(TunnelDaemon::kBuild);
    env.send = [this](Request r, milliseconds t) {
      return HelperIPC::sendVia(ipc, std::move(r), t);
    };
    env.otherVPNConnected = []() -> QCoro::Task<bool> { co_return false; };
    env.runAsAdmin = [](QStringList, QString) -> QCoro::Task<bool> { co_return false; };
    env.sleep = [](milliseconds p) { return QCoro::sleepFor(p); };
    env.dropVaultCache = [] {};
    env.localize = [](const QString& key) { return key; };
    return env;
  }

  HelperTunnel::Environment environment() {
    HelperTunnel::Environment env;
    env.send = [this](Request r, milliseconds t) { return send(std::move(r), t); };
    env.vault = &vault;
    env.defaults = &defaults;
    env.setup = setup.get();
    env.now = [this] { return now; };
    env.sleep = [this](milliseconds p) { return pauses.sleep(p); };
    env.directRoutesFile = [this] { return routesFile; };
    env.notify = [this](const QString& body) { notifications.push_back(body); };
    env.postMove = [this](const shared::AutoNotice& n) { moves.push_back(n); };
    env.hostKeys = {{q("k2026c"), hostKey.publicKey()}};
    return env;
  }

  // Every exchange goes to the stand-in; a held one keeps its reply until released.
  QCoro::Task<Reply> send(Request r, milliseconds timeout) {
    timeouts[r.op].push_back(timeout);
    const bool held = holdNext_ && (holdOp_.isEmpty() || r.op == holdOp_);
    if (held) holdNext_ = false;
    Reply reply = co_await HelperIPC::sendVia(ipc, std::move(r), timeout);
    if (held) {
      auto timer = std::make_shared<QTimer>();
      timer->setSingleShot(true);
      timer->start(1h);
      held_.push_back(timer);
      co_await *timer;
    }
    co_return reply;
  }
  // The next reply, or the next reply to this op.
  void holdNextReply(const QString& op = {}) {
    holdNext_ = true;
    holdOp_ = op;
  }
  void releaseHeld() {
    for (auto& t : held_) t->start(0);
    held_.clear();
  }
  // Releases the held reply once it is held: the stand-in records a request before its
  // reply is back on this thread, so a busy machine can get here first.
  void releaseHeldReply() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !held_.empty(); }, 5000)) << "no reply held";
    releaseHeld();
  }

  // A signed-in account and the credentials of one location in the vault.
  void signedIn() {
    vaultDaemon.put(q("device-id"), "dev-1");
    vaultDaemon.put(q("connect-token"), "tok-1");
    vaultDaemon.put(q("wg-private-key"), privateKey());
    vaultDaemon.put(q("connect-nl-ams-normal"), ipcFixture("connect-normal.json"));
    vaultDaemon.put(q("connect-de-fra-s-stealth"), stealthAnswer());
  }
  static QByteArray stealthAnswer() {
    return R"({"machineId":"m-fra-2","locationId":"de-fra-s","kind":"stealth",)"
           R"("countryCode":"DE","city":{"en":"Frankfurt"},"issuedAt":"2026-12-01T10:00:00Z"})";
  }
  // Automatic mode in force, with both targets remembered.
  void automatic(const char* stealthExhausted = "false") {
    defaults.setData(q("entitlement"),
                     QByteArray(R"({"features":{"autoServerType":true},"serving":true,)"
                                R"("cycleEnd":"2027-01-01T00:00:00Z","stealth":{"exhausted":)") +
                         stealthExhausted + "}}");
    defaults.setBoolean(q("serverType.migrated"), true);
    defaults.setTextMap(
        q("serverType.targets"),
        QMap<QString, QString>{{q("normal"), q("nl-ams")}, {q("stealth"), q("de-fra-s")}});
  }
  void networks(const QList<shared::AutoEntry>& entries) {
    defaults.setCodable(q("serverType.networks"), entries);
  }
  static shared::AutoEntry entry(const char* network, const char* kind, const char* used) {
    shared::AutoEntry e;
    e.network = q(network);
    e.kind = q(kind);
    e.since = at(used);
    e.usedAt = at(used);
    return e;
  }

  std::expected<void, core::TunnelError> start(const char* location, const char* kind,
                                               bool killSwitch = false) {
    const QString ref = q("connect-") + q(location) + u'-' + q(kind);
    return QCoro::waitFor(tunnel->start(result(location, kind), ref, killSwitch));
  }
  json lastStartSent() {
    const auto starts = daemon.requests("start");
    return starts.empty() ? json() : starts.back();
  }
  // Waits until the stand-in has read `count` requests of the op.
  bool waitForRequests(const std::string& op, std::size_t count) {
    return QTest::qWaitFor([&] { return daemon.requests(op).size() >= count; }, 5000);
  }
  // One poll, answered and applied.
  void poll() {
    const auto before = daemon.requests("state").size();
    const milliseconds pause = pauses.pending(1000ms) > 0 ? 1000ms : 5000ms;
    ASSERT_EQ(pauses.fire(pause), 1) << "no poll waiting";
    ASSERT_TRUE(waitForRequests("state", before + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.any(); }, 5000));
  }
  void refresh() {
    const auto before = daemon.requests("state").size();
    (void)QCoro::waitFor(tunnel->counters());
    ASSERT_EQ(daemon.requests("state").size(), before + 1);
  }
  // A started tunnel, connected as the stand-in reports it.
  void connected(json state = {}) {
    signedIn();
    json s = {{"status", "connected"},       {"run", "run-1"},
              {"locationId", "de-fra-s"},    {"kind", "stealth"},
              {"protocol", "vless-reality"}, {"connectedAt", "2026-12-16T07:00:00Z"}};
    if (!state.is_null()) s.update(state);
    daemon.setState(s);
    ASSERT_TRUE(start("de-fra-s", "stealth"));
    ASSERT_EQ(tunnel->status(),
              core::tunnelStatusFromWord(QString::fromStdString(s["status"].get<std::string>())));
  }

  shared::testing::SigningKey hostKey;
  TunnelDaemon daemon;
  VaultDaemon vaultDaemon;
  Exchange ipc = testing::inProcess(daemon);
  Keychain vault{testing::inProcess(vaultDaemon)};
  TempFolder folder;
  core::Defaults defaults{folder.path()};
  QString routesFile = folder.path() + q("/direct-routes.json");
  QDateTime now = at("2026-12-16T08:00:00Z");
  Pauses pauses;
  std::unique_ptr<HelperSetup> setup;
  std::unique_ptr<HelperTunnel> tunnel;
  QList<TunnelStatus> statuses;
  QStringList notifications;
  QList<shared::AutoNotice> moves;
  QMap<QString, QList<milliseconds>> timeouts;

 private:
  bool holdNext_ = false;
  QString holdOp_;
  QList<std::shared_ptr<QTimer>> held_;
};

// ---- the start payload ----

TEST_F(HelperTunnelTest, AStealthStartCarriesEverythingTheDaemonNeeds) {
  signedIn();
  defaults.setText(q("lastConfig.normal"), q("nl-ams"));
  defaults.setText(q("clientNetwork.wifi"), q("AS3320"));
  defaults.setText(q("clientNetwork.other"), q("other"));
  defaults.setText(q("clientCountry"), q("IR"));
  defaults.setText(q("protocol"), q("wireguard"));
  defaults.setBoolean(q("directSites"), false);
  defaults.setData(q("protocolMemory"),
                   R"([{"network":"wifi|AS3320","kind":"stealth","step":{"protocol":)"
                   R"("vless-reality","transport":"raw"},"at":"2026-12-15T10:00:00Z"}])");
  const QString builtin = shared::builtinHosts().first();
  defaults.setText(q("lastGoodHost"), builtin.toUpper());
  defaults.setDate(q("lastGoodHostAt"), at("2026-12-16T07:59:00Z"));
  defaults.setText(q("helper.batch"), q("B0"));
  QFile routes(routesFile);
  ASSERT_TRUE(routes.open(QIODevice::WriteOnly));
  routes.write(R"({"version":3,"countryCode":"IR","ipv4":["2.144.0.0/14"]})");
  routes.close();
  daemon.setState({{"status", "connecting"}, {"run", "run-1"}});

  ASSERT_TRUE(start("de-fra-s", "stealth", true));

  const json r = lastStartSent();
  EXPECT_EQ(r["v"], 1);
  EXPECT_EQ(r["ack"], "B0");
  EXPECT_FALSE(r.contains("hold"));
  const json& s = r["start"];
  EXPECT_EQ(s["config"], json::parse(stealthAnswer().toStdString()));
  EXPECT_EQ(s["fallback"]["locationId"], "nl-ams");
  EXPECT_EQ(s["account"], (json{{"deviceId", "dev-1"},
                                {"connectToken", "tok-1"},
                                {"privateKey", privateKey().toBase64().toStdString()}}));
  EXPECT_EQ(s["prefs"],
            (json{{"protocol", "wireguard"}, {"killSwitch", true}, {"directSites", false}}));
  EXPECT_EQ(s["country"], "IR");
  EXPECT_EQ(s["networks"], (json{{"wifi", "AS3320"}, {"other", "other"}}));
  EXPECT_EQ(s["memory"][0]["step"]["transport"], "raw");
  EXPECT_EQ(s["hosts"]["lastGood"], builtin.toUpper().toStdString());
  EXPECT_EQ(s["hosts"]["lastGoodAt"], "2026-12-16T07:59:00Z");
  EXPECT_EQ(s["routes"]["version"], 3);
  for (const char* absent : {"auto", "kinds", "autoRows"}) EXPECT_FALSE(s.contains(absent));
  EXPECT_EQ(timeouts[q("start")], QList<milliseconds>{10s});

  EXPECT_EQ(tunnel->status(), TunnelStatus::connecting);
  EXPECT_EQ(statuses, QList<TunnelStatus>{TunnelStatus::connecting});
  // An accepted start polls again after a second.
  EXPECT_EQ(pauses.asked, QList<milliseconds>{1000ms});
  ASSERT_TRUE(tunnel->lastStart());
  EXPECT_EQ(tunnel->lastStart()->country, q("IR"));
}

// Data kept before the application checked it as the daemon does: a signed host list
// with a trailing-dot host and more than 64 hosts, that host as the last good one, and
// a network's back-off past 100. The start carries only what the daemon takes; the
// daemon's tests find the same start valid.
TEST_F(HelperTunnelTest, AStartCarriesOnlyWhatTheDaemonTakes) {
  signedIn();
  automatic();
  auto known = entry("wifi|AS3320", "stealth", "2026-12-15T08:00:00Z");
  known.backoff = 150;
  networks({known});
  defaults.setCodable(q("startPlan"), shared::StartPlan{true, 13.0});

  QStringList hosts = {q("api.example.com.")};
  for (int i = 1; i <= 65; ++i) hosts.append(q("h%1.example").arg(i));
  const auto list =
      shared::testing::payload(3, at("2026-12-15T00:00:00Z"), at("2027-01-15T00:00:00Z"), hosts);
  vaultDaemon.put(
      QString::fromUtf16(shared::ApiHosts::kVaultKey),
      *core::JSONEncoder::api().encode(shared::testing::envelope(list, hostKey, q("k2026c"))));
  defaults.setText(q("lastGoodHost"), q("api.example.com."));
  defaults.setDate(q("lastGoodHostAt"), at("2026-12-16T07:59:00Z"));

  ASSERT_TRUE(start("nl-ams", "normal"));
  const json s = lastStartSent()["start"];
  const json& sent = s["hosts"]["list"]["hosts"];
  ASSERT_EQ(sent.size(), 64u);
  EXPECT_EQ(sent.front()["host"], "h1.example");
  EXPECT_EQ(sent.back()["host"], "h64.example");
  EXPECT_FALSE(s["hosts"].contains("lastGood"));
  ASSERT_EQ(s["kinds"].size(), 1u);
  EXPECT_EQ(s["kinds"][0]["backoff"], 100);
  EXPECT_EQ(s, json::parse(ipcFixture("start-checked.json").toStdString())) << s.dump(2);
}

TEST_F(HelperTunnelTest, PayloadEdgeCases) {
  struct Case {
    const char* name;
    std::function<void(HelperTunnelTest&)> arrange;
    const char* location;
    const char* kind;
    std::function<void(const json&)> check;  // of the start sent
  };
  const Case cases[] = {
      {"no country: ZZ, no routes, no networks", [](HelperTunnelTest&) {}, "nl-ams", "normal",
       [](const json& s) {
         EXPECT_EQ(s["country"], "ZZ");
         EXPECT_FALSE(s.contains("routes"));
         EXPECT_FALSE(s.contains("networks"));
         EXPECT_FALSE(s.contains("memory"));
         EXPECT_EQ(s["prefs"]["protocol"], "auto");
         EXPECT_EQ(s["prefs"]["directSites"], true);
       }},
      {"IR without a readable routes file",
       [](HelperTunnelTest& t) { t.defaults.setText(q("clientCountry"), q("IR")); }, "nl-ams",
       "normal", [](const json& s) { EXPECT_FALSE(s.contains("routes")); }},
      {"ir in lower case carries no routes",
       [](HelperTunnelTest& t) {
         t.defaults.setText(q("clientCountry"), q("ir"));
         QFile f(t.routesFile);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("{}");
       },
       "nl-ams", "normal", [](const json& s) { EXPECT_FALSE(s.contains("routes")); }},
      {"a stealth start without lastConfig.normal has no fallback", [](HelperTunnelTest&) {},
       "de-fra-s", "stealth", [](const json& s) { EXPECT_FALSE(s.contains("fallback")); }},
      {"a normal start never carries the stealth side's fallback",
       [](HelperTunnelTest& t) { t.defaults.setText(q("lastConfig.normal"), q("nl-ams")); },
       "nl-ams", "normal", [](const json& s) { EXPECT_FALSE(s.contains("fallback")); }},
      {"an unknown last good host is not sent, nor its time",
       [](HelperTunnelTest& t) {
         t.defaults.setText(q("lastGoodHost"), q("evil.example"));
         t.defaults.setDate(q("lastGoodHostAt"), at("2026-12-16T07:59:00Z"));
       },
       "nl-ams", "normal", [](const json& s) { EXPECT_EQ(s["hosts"], json::object()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& key : defaults.keys()) defaults.remove(key);
    QFile::remove(routesFile);
    signedIn();
    c.arrange(*this);
    ASSERT_TRUE(start(c.location, c.kind));
    c.check(lastStartSent()["start"]);
  }
}

TEST_F(HelperTunnelTest, AStartThatCannotBeCompleteSendsNothing) {
  struct Case {
    const char* name;
    std::function<void(HelperTunnelTest&)> arrange;
  };
  const Case cases[] = {
      {"no credentials under the reference",
       [](HelperTunnelTest& t) {
         t.vaultDaemon.put(q("device-id"), "dev-1");
         t.vaultDaemon.put(q("connect-token"), "tok-1");
         t.vaultDaemon.put(q("wg-private-key"), privateKey());
       }},
      {"a private key of 31 bytes",
       [](HelperTunnelTest& t) {
         t.signedIn();
         t.vaultDaemon.put(q("wg-private-key"), privateKey(31));
       }},
      {"a connect token that is not UTF-8",
       [](HelperTunnelTest& t) {
         t.signedIn();
         t.vaultDaemon.put(q("connect-token"), "\xff\xfe");
       }},
      {"an unreadable vault",
       [](HelperTunnelTest& t) {
         t.signedIn();
         t.vaultDaemon.setFault(VaultDaemon::Fault::Refuse);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vaultDaemon.setFault(VaultDaemon::Fault::None);
    vault.dropCache();
    c.arrange(*this);
    defaults.setCodable(q("startPlan"), shared::StartPlan{true, 13.0});
    const auto outcome = start("nl-ams", "normal");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, q("invalid"));
    EXPECT_FALSE(defaults.contains(q("startPlan")));  // consumed all the same
    EXPECT_TRUE(daemon.requests().empty());
    EXPECT_FALSE(tunnel->lastStart());
  }
}

TEST_F(HelperTunnelTest, AutomaticSettings) {
  signedIn();
  automatic();
  const auto known = entry("wifi|AS3320", "stealth", "2026-12-15T08:00:00Z");
  networks({known});

  // A normal-first start with a cut: move back, the stealth target as dead-stealth
  // fallback (the same bytes as the config), the kinds, automatic rows.
  defaults.setCodable(q("startPlan"), shared::StartPlan{true, 13.0});
  defaults.setDate(q("serverType.stealthUntil"), at("2026-12-20T00:00:00.900Z"));
  ASSERT_TRUE(start("nl-ams", "normal"));
  json s = lastStartSent()["start"];
  EXPECT_EQ(s["auto"], (json{{"moveBack", true},
                             {"stealthUntil", at("2026-12-20T00:00:00Z").toSecsSinceEpoch()},
                             {"deadStealth", "de-fra-s"}}));
  EXPECT_EQ(s["fallback"], s["config"]);
  ASSERT_EQ(s["kinds"].size(), 1u);
  EXPECT_EQ(s["kinds"][0]["network"], "wifi|AS3320");
  EXPECT_EQ(s["autoRows"], true);
  EXPECT_FALSE(defaults.contains(q("startPlan")));
  ASSERT_TRUE(tunnel->sentKinds());
  EXPECT_EQ(*tunnel->sentKinds(), NetKind::table({known}));

  // A stealth start with switch-during on and a normal target; a past stealthUntil is
  // absent, not a past number.
  defaults.setBoolean(q("serverType.switchDuring"), true);
  defaults.setDate(q("serverType.stealthUntil"), at("2026-12-01T00:00:00Z"));
  ASSERT_TRUE(start("de-fra-s", "stealth"));
  s = lastStartSent()["start"];
  EXPECT_EQ(s["auto"], (json{{"normal", "nl-ams"}, {"switchDuring", true}}));
  EXPECT_FALSE(s.contains("autoRows"));

  // The same without a valid normal target: no auto, no kinds, none sent.
  defaults.setTextMap(q("serverType.targets"), QMap<QString, QString>{{q("normal"), q("bad id!")}});
  ASSERT_TRUE(start("de-fra-s", "stealth"));
  s = lastStartSent()["start"];
  EXPECT_FALSE(s.contains("auto"));
  EXPECT_FALSE(s.contains("kinds"));
  EXPECT_FALSE(tunnel->sentKinds());

  // An exhausted stealth allowance gives no dead-stealth target; without a cut there
  // is then nothing automatic about a normal start.
  automatic("true");
  ASSERT_TRUE(start("nl-ams", "normal"));
  EXPECT_FALSE(lastStartSent()["start"].contains("auto"));

  // Not migrated: automatic mode is not in force.
  automatic();
  defaults.remove(q("serverType.migrated"));
  defaults.setCodable(q("startPlan"), shared::StartPlan{true, 13.0});
  ASSERT_TRUE(start("nl-ams", "normal"));
  s = lastStartSent()["start"];
  EXPECT_FALSE(s.contains("auto"));
  EXPECT_EQ(s["autoRows"], true);
}

TEST_F(HelperTunnelTest, ABusyDaemonRefusesTheStart) {
  signedIn();
  setup->setState(HelperSetup::State::Ready);
  daemon.setReplyFor("start", {{"status", "disconnected"}, {"error", "busy"}});
  const auto outcome = start("nl-ams", "normal");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, q("busy"));
  EXPECT_EQ(setup->state(), HelperSetup::State::Busy);
  EXPECT_EQ(tunnel->status(), TunnelStatus::disconnected);
  EXPECT_TRUE(statuses.isEmpty());
  EXPECT_TRUE(pauses.asked.isEmpty());  // polling not restarted
  // The next answer without an error ends the busy state.
  daemon.setReplyFor("start", nullptr);
  refresh();
  EXPECT_EQ(setup->state(), HelperSetup::State::Ready);
}

TEST_F(HelperTunnelTest, AFailedExchangeIsTheStartsError) {
  signedIn();
  daemon.setReplyFor("start", {{"error", "app"}});
  const auto outcome = start("nl-ams", "normal");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, q("app"));
  EXPECT_TRUE(tunnel->lastStart());  // kept for a later restart
}

// ---- polling and answers ----

TEST_F(HelperTunnelTest, PollsEverySecondWhileMovingAndEveryFiveOtherwise) {
  QCoro::waitFor(tunnel->load());
  EXPECT_EQ(setup->state(), HelperSetup::State::Ready);
  EXPECT_EQ(daemon.requests("state").size(), 2u);  // the set-up's check and one refresh
  EXPECT_EQ(pauses.asked, QList<milliseconds>{5000ms});

  daemon.setState({{"status", "connecting"}});
  poll();
  EXPECT_EQ(pauses.asked.back(), 1000ms);
  daemon.setState({{"status", "connected"}});
  poll();
  EXPECT_EQ(pauses.asked.back(), 5000ms);
  daemon.setState({{"status", "disconnecting"}});
  poll();
  EXPECT_EQ(pauses.asked.back(), 1000ms);
  daemon.setState({{"status", "who knows"}});
  poll();
  EXPECT_EQ(pauses.asked.back(), 5000ms);
  EXPECT_EQ(statuses,
            (QList<TunnelStatus>{TunnelStatus::connecting, TunnelStatus::connected,
                                 TunnelStatus::disconnecting, TunnelStatus::disconnected}));
  EXPECT_EQ(timeouts[q("state")].back(), 3s);

  // A start replaces the loop: the old one ends at its next pause.
  signedIn();
  ASSERT_TRUE(start("nl-ams", "normal"));
  EXPECT_EQ(pauses.pending(1000ms), 1);
  const auto before = daemon.requests("state").size();
  pauses.fire(5000ms);
  QTest::qWait(50);
  EXPECT_EQ(daemon.requests("state").size(), before);
}

TEST_F(HelperTunnelTest, ADaemonRestartGetsTheLastStartOnce) {
  connected({{"stableSince", "2026-12-16T07:10:00Z"}});
  const json sent = lastStartSent()["start"];
  EXPECT_EQ(defaults.text(q("tunnel.row")), q("de-fra-s|stealth"));

  // The daemon restarted: its answer is not taken in, the start goes again.
  daemon.setState({{"status", "disconnected"}, {"run", "run-2"}});
  daemon.setReplyFor("start", {{"status", "connecting"}, {"locationId", "de-fra-s"}});
  refresh();
  ASSERT_TRUE(waitForRequests("start", 2));
  EXPECT_EQ(daemon.requests("start")[1]["start"], sent);
  EXPECT_TRUE(QTest::qWaitFor([&] { return tunnel->status() == TunnelStatus::connecting; }, 5000));
  EXPECT_EQ(tunnel->lastStart()->config.data, stealthAnswer());
  // Only the resend's answer moved the status; the restart answer changed nothing.
  EXPECT_EQ(statuses, (QList<TunnelStatus>{TunnelStatus::connected, TunnelStatus::connecting}));

  // The next answers are applied normally and resend nothing.
  daemon.setReplyFor("start", nullptr);
  refresh();
  refresh();
  EXPECT_EQ(daemon.requests("start").size(), 2u);
  EXPECT_EQ(tunnel->status(), TunnelStatus::disconnected);
  EXPECT_FALSE(defaults.contains(q("tunnel.row")));

  // While disconnected a changed run is just another answer.
  daemon.setState({{"status", "disconnected"}, {"run", "run-3"}});
  refresh();
  QTest::qWait(20);
  EXPECT_EQ(daemon.requests("start").size(), 2u);
}

TEST_F(HelperTunnelTest, AnswersAreMirroredIntoTheSharedDefaults) {
  connected(
      {{"stableSince", "2026-12-16T07:10:00Z"},
       {"memory", json::parse(R"([{"network":"wifi|AS1","kind":"normal",)"
                              R"("step":{"protocol":"wireguard"},"at":"2026-12-16T07:00:00Z"}])")},
       {"lastGood", "api.example.net"},
       {"lastGoodAt", "2026-12-16T07:00:01.5Z"},
       {"lastSyncAt", "2026-12-16T08:01:00Z"},
       {"up", 100},
       {"down", 200}});
  EXPECT_EQ(defaults.text(q("tunnel.protocol")), q("vless-reality"));
  EXPECT_EQ(defaults.date(q("tunnel.stableSince")), at("2026-12-16T07:10:00Z"));
  EXPECT_EQ(defaults.text(q("tunnel.row")), q("de-fra-s|stealth"));
  EXPECT_FALSE(defaults.contains(q("tunnel.trying")));
  EXPECT_TRUE(defaults.data(q("protocolMemory"))->contains("wifi|AS1"));
  EXPECT_EQ(defaults.text(q("lastGoodHost")), q("api.example.net"));
  EXPECT_EQ(defaults.date(q("lastGoodHostAt")), at("2026-12-16T07:00:01.500Z"));
  EXPECT_EQ(defaults.date(q("lastSyncAt")), at("2026-12-16T08:01:00Z"));
  EXPECT_EQ(tunnel->connectedDate(), at("2026-12-16T07:00:00Z"));
  EXPECT_EQ(tunnel->upProtocol(), q("vless-reality"));
  EXPECT_EQ(QCoro::waitFor(tunnel->counters()), (core::TunnelCounters{100, 200}));

  // Older host times and far-future sync times are not written; a try keeps the row.
  json s = {{"status", "connected"},
            {"run", "run-1"},
            {"locationId", "nl-ams"},
            {"kind", "normal"},
            {"trying", true},
            {"lastGood", "api2.example.net"},
            {"lastGoodAt", "2026-12-16T06:00:00Z"},
            {"lastSyncAt", "2026-12-18T08:00:00Z"}};
  daemon.setState(s);
  refresh();
  EXPECT_EQ(defaults.text(q("lastGoodHost")), q("api.example.net"));
  EXPECT_EQ(defaults.date(q("lastSyncAt")), at("2026-12-16T08:01:00Z"));
  EXPECT_EQ(defaults.boolean(q("tunnel.trying")), true);
  EXPECT_EQ(defaults.text(q("tunnel.row")), q("de-fra-s|stealth"));
  EXPECT_FALSE(defaults.contains(q("tunnel.stableSince")));
  EXPECT_EQ(defaults.text(q("tunnel.protocol")), q("vless-reality"));  // none reported: kept

  s.erase("trying");
  daemon.setState(s);
  refresh();
  EXPECT_FALSE(defaults.contains(q("tunnel.trying")));
  EXPECT_EQ(defaults.text(q("tunnel.row")), q("nl-ams|normal"));

  // A newer last good host that a start could not carry is not recorded.
  s["lastGood"] = "api.example.net.";
  s["lastGoodAt"] = "2026-12-16T07:30:00Z";
  daemon.setState(s);
  refresh();
  EXPECT_EQ(defaults.text(q("lastGoodHost")), q("api.example.net"));
  EXPECT_EQ(defaults.date(q("lastGoodHostAt")), at("2026-12-16T07:00:01.500Z"));

  // Connecting: counters and dates are none, whatever the answer carries.
  daemon.setState({{"status", "connecting"}, {"run", "run-1"}, {"up", 5}, {"down", 6}});
  EXPECT_EQ(QCoro::waitFor(tunnel->counters()), std::nullopt);
  EXPECT_EQ(tunnel->connectedDate(), std::nullopt);
  EXPECT_EQ(tunnel->upProtocol(), std::nullopt);

  // No status at all reads as disconnected, which drops the protocol.
  daemon.setState({{"run", "run-1"}});
  refresh();
  refresh();
  EXPECT_EQ(statuses, (QList<TunnelStatus>{TunnelStatus::connected, TunnelStatus::connecting,
                                           TunnelStatus::disconnected}));
  EXPECT_FALSE(defaults.contains(q("tunnel.protocol")));
  EXPECT_FALSE(defaults.contains(q("tunnel.row")));
}

// What updates changed since the start is part of the start a daemon restart gets:
// else it would turn the kill switch back on, use a stale token, or bring back
// forgotten networks.
TEST_F(HelperTunnelTest, ADaemonRestartGetsTheStartAsUpdatedSince) {
  signedIn();
  automatic();
  networks({entry("wifi|AS1", "stealth", "2026-12-15T08:00:00Z")});
  daemon.setState({{"status", "connected"}, {"run", "run-1"}});
  ASSERT_TRUE(start("nl-ams", "normal", true));
  ASSERT_EQ(lastStartSent()["start"]["kinds"].size(), 1u);

  defaults.setBoolean(q("killSwitch"), false);
  tunnel->reapplyRoutes();
  ASSERT_TRUE(waitForRequests("update", 1));
  vault.set(q("connect-token"), QByteArray("tok-2"));
  defaults.remove(q("serverType.networks"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) >= 2; }, 5000));
  pauses.fire(300ms);
  ASSERT_TRUE(waitForRequests("update", 3));

  daemon.setState({{"status", "disconnected"}, {"run", "run-2"}});
  refresh();
  ASSERT_TRUE(waitForRequests("start", 2));
  const json again = daemon.requests("start")[1]["start"];
  EXPECT_EQ(again["prefs"]["killSwitch"], false);
  EXPECT_EQ(again["account"]["connectToken"], "tok-2");
  ASSERT_TRUE(again.contains("kinds"));
  EXPECT_EQ(again["kinds"], json::array());
}

// A start made while the daemon gets the last one again is the tunnel wanted from then
// on: the resend's answer must not put the older payload back.
TEST_F(HelperTunnelTest, AStartDuringAResendKeepsItsPayload) {
  connected();
  daemon.setState({{"status", "disconnected"}, {"run", "run-2"}});
  holdNextReply(q("start"));
  refresh();
  ASSERT_TRUE(waitForRequests("start", 2));
  EXPECT_FALSE(tunnel->lastStart());  // taken by the resend

  daemon.setState({{"status", "connecting"}, {"run", "run-2"}});
  ASSERT_TRUE(start("nl-ams", "normal"));
  releaseHeldReply();
  QTest::qWait(50);
  ASSERT_TRUE(tunnel->lastStart());
  EXPECT_EQ(tunnel->lastStart()->config.data, ipcFixture("connect-normal.json"));
}

TEST_F(HelperTunnelTest, AStopDuringAResendStopsTheResentStartToo) {
  connected();
  daemon.setState({{"status", "disconnected"}, {"run", "run-2"}});
  holdNextReply(q("start"));
  refresh();
  ASSERT_TRUE(waitForRequests("start", 2));

  const auto stops = daemon.requests("stop").size();
  tunnel->stop();
  ASSERT_TRUE(waitForRequests("stop", stops + 1));
  releaseHeldReply();
  // The daemon may have taken the resent start after the stop: it is stopped again, alike.
  ASSERT_TRUE(waitForRequests("stop", stops + 2));
  const auto sent = daemon.requests("stop");
  EXPECT_EQ(sent[stops + 1].contains("hold"), sent[stops].contains("hold"));
  QTest::qWait(50);
  EXPECT_FALSE(tunnel->lastStart());
}

// ---- batches ----

TEST_F(HelperTunnelTest, ABatchIsTakenOnceAndAcknowledgedOnTheNextRequest) {
  connected();
  defaults.setText(q("tunnel.notice.STEALTH_SWITCH"), q("Switched to stealth"));
  const json report = json::parse(
      R"({"machineId":"m-ams-07","kind":"normal","protocol":"wireguard","outcome":"success",)"
      R"("at":"2026-12-16T07:00:00Z","countryCode":"DE"})");
  json batch = {
      {"id", "B1"},
      {"reports", {report}},
      {"configs",
       {json::parse(ipcFixture("connect-normal.json").toStdString()), json{{"not", "an answer"}}}},
      {"notice", "STEALTH_SWITCH"},
      {"stopReason", "TOKEN_INVALID"}};
  daemon.setBatch(batch);
  refresh();

  EXPECT_EQ(defaults.text(q("helper.batch")), q("B1"));
  EXPECT_EQ(defaults.text(q("tunnel.stopReason")), q("TOKEN_INVALID"));
  EXPECT_EQ(defaults.text(q("tunnel.notice")), q("STEALTH_SWITCH"));
  EXPECT_EQ(notifications, QStringList{q("Switched to stealth")});
  EXPECT_TRUE(defaults.data(q("reportQueue"))->contains("m-ams-07"));
  EXPECT_EQ(json::parse(vaultDaemon.contents().value(q("connect-nl-ams-normal")).toStdString()),
            json::parse(ipcFixture("connect-normal.json").toStdString()));
  EXPECT_EQ(defaults.date(q("configAt.nl-ams.normal")), now);
  EXPECT_EQ(defaults.text(q("lastConfig.normal")), q("nl-ams"));

  // A batch already taken is not taken again, however often it comes.
  EXPECT_TRUE(daemon.batchOut());
  defaults.remove(q("tunnel.stopReason"));
  daemon.setReplyFor("state", {{"batch", batch}});
  refresh();
  EXPECT_FALSE(defaults.contains(q("tunnel.stopReason")));
  EXPECT_EQ(notifications.size(), 1);
  // Every request after the take carries its id, so the daemon drops it.
  daemon.setReplyFor("state", nullptr);
  EXPECT_EQ(daemon.requests("state").back()["ack"], "B1");
  EXPECT_FALSE(daemon.batchOut());

  // An empty stop reason writes nothing; no stored text raises no notification.
  defaults.remove(q("tunnel.notice.STEALTH_SWITCH"));
  daemon.setBatch(json{{"id", "B2"}, {"stopReason", ""}, {"notice", "STEALTH_SWITCH"}});
  refresh();
  EXPECT_EQ(defaults.text(q("helper.batch")), q("B2"));
  EXPECT_FALSE(defaults.contains(q("tunnel.stopReason")));
  EXPECT_EQ(notifications.size(), 1);
}

TEST_F(HelperTunnelTest, TryOutcomesAndMoveNotices) {
  connected();
  // A try the daemon took: the outcome names both locations.
  daemon.setReplyFor("update", {{"trying", true}});
  EXPECT_TRUE(QCoro::waitFor(tunnel->tryNormal(q("nl-ams"))));
  EXPECT_EQ(daemon.requests("update").back()["update"],
            (json{{"try", {{"locationId", "nl-ams"}}}}));
  daemon.setReplyFor("update", nullptr);
  daemon.setBatch(json{{"id", "T1"}, {"notice", "TRY_WORKED"}});
  refresh();
  EXPECT_EQ(defaults.codable<shared::NormalTry::Outcome>(q("tunnel.tryOutcome")),
            (shared::NormalTry::Outcome{q("worked"), q("de-fra-s"), q("nl-ams")}));
  // Without a try of ours: no back location, the running location as the normal one.
  daemon.setBatch(json{{"id", "T2"}, {"notice", "TRY_FAILED"}});
  refresh();
  EXPECT_EQ(defaults.codable<shared::NormalTry::Outcome>(q("tunnel.tryOutcome")),
            (shared::NormalTry::Outcome{q("failed"), QString(), q("de-fra-s")}));

  // A move: the network of the latest entry, the running location.
  daemon.setBatch(json{{"id", "M1"},
                       {"notice", "AUTO_NORMAL"},
                       {"kinds",
                        {{{"network", "wifi|AS1"},
                          {"kind", "normal"},
                          {"since", "2026-12-16T07:00:00Z"},
                          {"used", "2026-12-16T07:00:00Z"}},
                         {{"network", "wifi|AS2"},
                          {"kind", "normal"},
                          {"since", "2026-12-16T07:30:00Z"},
                          {"used", "2026-12-16T07:00:00Z"}}}}});
  refresh();
  const shared::AutoNotice expected{q("toNormal"), q("de-fra-s"), q("wifi|AS2")};
  EXPECT_EQ(defaults.codable<shared::AutoNotice>(q("serverType.notice")), expected);
  EXPECT_EQ(moves, QList<shared::AutoNotice>{expected});
  EXPECT_EQ(shared::AutoMemory::networks(defaults).size(), 2);

  // Notices off: no move notice.
  defaults.remove(q("serverType.notice"));
  defaults.setBoolean(q("serverType.notify"), false);
  daemon.setBatch(json{{"id", "M2"}, {"notice", "AUTO_STEALTH"}});
  refresh();
  EXPECT_FALSE(defaults.contains(q("serverType.notice")));
  EXPECT_EQ(moves.size(), 1);
}

TEST_F(HelperTunnelTest, TriesAndKeepsOnlyWhereTheyApply) {
  connected();
  // Reasserting, or a normal tunnel: no try, nothing sent.
  daemon.setState({{"status", "reasserting"},
                   {"run", "run-1"},
                   {"locationId", "de-fra-s"},
                   {"kind", "stealth"}});
  refresh();
  EXPECT_FALSE(QCoro::waitFor(tunnel->tryNormal(q("nl-ams"))));
  daemon.setState(
      {{"status", "connected"}, {"run", "run-1"}, {"locationId", "nl-ams"}, {"kind", "normal"}});
  refresh();
  EXPECT_FALSE(QCoro::waitFor(tunnel->tryNormal(q("nl-ams"))));
  EXPECT_TRUE(daemon.requests("update").empty());

  // Keep: only for the running location and kind, and not while trying.
  const auto before = *tunnel->lastStart();
  QCoro::waitFor(tunnel->keep(result("de-fra-s", "stealth"), q("connect-de-fra-s-stealth")));
  EXPECT_EQ(*tunnel->lastStart(), before);
  QCoro::waitFor(tunnel->keep(result("nl-ams", "normal"), q("connect-nl-ams-normal")));
  EXPECT_EQ(tunnel->lastStart()->config.data, ipcFixture("connect-normal.json"));
  EXPECT_FALSE(tunnel->lastStart()->automatic);
  EXPECT_EQ(daemon.requests("start").size(), 1u);  // nothing sent
}

// ---- stops and pushes ----

TEST_F(HelperTunnelTest, StopHoldsTrafficWhileConnectingOrBlocked) {
  struct Case {
    const char* status;
    bool blocked;
    bool hold;
  };
  for (const Case c : {Case{"connecting", false, true}, Case{"connected", false, false},
                       Case{"connected", true, true}}) {
    SCOPED_TRACE(c.status);
    connected({{"status", c.status}, {"blocked", c.blocked}});
    const auto stops = daemon.requests("stop").size();
    tunnel->stop();
    EXPECT_FALSE(tunnel->lastStart());
    EXPECT_FALSE(tunnel->sentKinds());
    ASSERT_TRUE(waitForRequests("stop", stops + 1));
    const json r = daemon.requests("stop").back();
    EXPECT_EQ(r.contains("hold"), c.hold);
    if (c.hold) {
      EXPECT_EQ(r["hold"], true);
    }
    EXPECT_EQ(timeouts[q("stop")].back(), 5s);
  }
  // Removal: a plain stop without acknowledgement, its answer not taken in.
  defaults.setText(q("helper.batch"), q("B9"));
  daemon.setState({{"status", "disconnected"}, {"run", "run-1"}});
  const auto applied = statuses.size();
  QCoro::waitFor(tunnel->remove());
  EXPECT_EQ(daemon.requests("stop").back(), (json{{"v", 1}, {"op", "stop"}}));
  EXPECT_EQ(timeouts[q("stop")].back(), 10s);
  EXPECT_EQ(statuses.size(), applied);
}

TEST_F(HelperTunnelTest, ReapplySendsTheCurrentPreferences) {
  defaults.setBoolean(q("killSwitch"), true);
  defaults.setText(q("protocol"), q("vless-reality"));
  defaults.setText(q("helper.batch"), q("B3"));
  tunnel->reapplyRoutes();
  ASSERT_TRUE(waitForRequests("update", 1));
  EXPECT_EQ(
      daemon.requests("update")[0],
      (json{{"v", 1},
            {"op", "update"},
            {"ack", "B3"},
            {"update",
             {{"prefs",
               {{"protocol", "vless-reality"}, {"killSwitch", true}, {"directSites", true}}}}}}));
}

TEST_F(HelperTunnelTest, VaultChangesSendTheAccountOnceAfterABurst) {
  // Disconnected: nothing is sent.
  signedIn();
  vault.set(q("device-id"), QByteArray("dev-1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) == 1; }, 5000));
  pauses.fire(300ms);
  QTest::qWait(20);
  EXPECT_TRUE(daemon.requests("update").empty());

  connected();
  for (const char* token : {"tok-2", "tok-3", "tok-4"}) vault.set(q("connect-token"), token);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) == 3; }, 5000));
  pauses.fire(300ms);
  ASSERT_TRUE(waitForRequests("update", 1));
  QTest::qWait(20);
  ASSERT_EQ(daemon.requests("update").size(), 1u);
  EXPECT_EQ(daemon.requests("update")[0]["update"]["account"]["connectToken"], "tok-4");

  // The connect token deleted: a sign-out stops the tunnel, without hold.
  vault.set(q("connect-token"), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) == 1; }, 5000));
  pauses.fire(300ms);
  ASSERT_TRUE(waitForRequests("stop", 1));
  EXPECT_FALSE(daemon.requests("stop")[0].contains("hold"));
  EXPECT_TRUE(tunnel->lastStart());  // this stop keeps what a restart needs
}

// A vault the daemon cannot read right now is not a signed-out vault: the tunnel stays.
TEST_F(HelperTunnelTest, AnUnreadableVaultIsNoSignOut) {
  connected();
  vault.dropCache();
  vaultDaemon.setFault(VaultDaemon::Fault::NoReply);
  vault.set(q("connect-token"), QByteArray("tok-2"));  // refused, announced all the same
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) == 1; }, 5000));
  pauses.fire(300ms);
  QTest::qWait(50);
  EXPECT_TRUE(daemon.requests("stop").empty());
  EXPECT_TRUE(daemon.requests("update").empty());
}

TEST_F(HelperTunnelTest, KindsChangesAreSentOnceAfterABurst) {
  signedIn();
  automatic();
  networks({entry("wifi|AS1", "stealth", "2026-12-15T08:00:00Z")});
  defaults.setCodable(q("startPlan"), shared::StartPlan{true, 13.0});
  daemon.setState({{"status", "connected"}, {"run", "run-1"}});
  ASSERT_TRUE(start("nl-ams", "normal"));
  QTest::qWait(20);  // the start's own defaults writes compare equal
  EXPECT_EQ(pauses.pending(300ms), 0);

  networks({entry("wifi|AS1", "normal", "2026-12-16T07:00:00Z")});
  networks({entry("wifi|AS1", "normal", "2026-12-16T07:30:00Z")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) == 2; }, 5000));
  pauses.fire(300ms);
  ASSERT_TRUE(waitForRequests("update", 1));
  QTest::qWait(20);
  ASSERT_EQ(daemon.requests("update").size(), 1u);
  const json kinds = daemon.requests("update")[0]["update"]["kinds"];
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0]["used"], "2026-12-16T07:30:00Z");
}

// "Forget all networks" reaches the daemon as an explicit empty list, and the daemon's
// older list in a batch does not bring the networks back.
TEST_F(HelperTunnelTest, ForgettingAllNetworksReachesTheDaemon) {
  signedIn();
  automatic();
  const auto known = entry("wifi|AS1", "stealth", "2026-12-15T08:00:00Z");
  networks({known});
  daemon.setState({{"status", "connected"}, {"run", "run-1"}});
  ASSERT_TRUE(start("nl-ams", "normal"));

  defaults.setTextList(q("serverType.toStealthShown"), {q("wifi|AS1")});
  QTest::qWait(20);
  shared::AutoMemory::forget(defaults);  // the settings' "forget all networks"
  EXPECT_FALSE(defaults.contains(q("serverType.toStealthShown")));
  // Each of its two removals starts a debounce; only the last one sends.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) >= 1; }, 5000));
  // Before the list goes out, a poll brings the daemon's older list.
  const json old = {{"network", "wifi|AS1"},
                    {"kind", "stealth"},
                    {"since", "2026-12-16T07:00:00Z"},
                    {"used", "2026-12-16T07:00:00Z"}};
  daemon.setBatch(json{{"id", "K1"}, {"kinds", {old}}});
  refresh();
  EXPECT_EQ(defaults.text(q("helper.batch")), q("K1"));
  EXPECT_FALSE(defaults.contains(q("serverType.networks")));

  QTest::qWait(20);  // the take's own writes are compared too
  pauses.fire(300ms);
  ASSERT_TRUE(waitForRequests("update", 1));
  const json update = daemon.requests("update")[0]["update"];
  ASSERT_TRUE(update.contains("kinds"));
  EXPECT_EQ(update["kinds"], json::array());
  ASSERT_TRUE(tunnel->sentKinds());
  EXPECT_TRUE(tunnel->sentKinds()->isEmpty());

  // The daemon's answers after the list arrived count again.
  daemon.setBatch(json{{"id", "K2"}, {"kinds", {old}}});
  refresh();
  EXPECT_EQ(shared::AutoMemory::networks(defaults).size(), 1);
}

// A forgetting list that the daemon did not take is sent again, and until then the
// daemon's older list counts for nothing.
TEST_F(HelperTunnelTest, AForgetTheDaemonDidNotTakeIsSentAgain) {
  signedIn();
  automatic();
  networks({entry("wifi|AS1", "stealth", "2026-12-15T08:00:00Z")});
  daemon.setState({{"status", "connected"}, {"run", "run-1"}});
  ASSERT_TRUE(start("nl-ams", "normal"));

  daemon.setReplyFor("update", {{"error", "invalid"}});
  defaults.remove(q("serverType.networks"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) == 1; }, 5000));
  pauses.fire(300ms);
  ASSERT_TRUE(waitForRequests("update", 1));
  QTest::qWait(50);  // the refusal is taken in

  daemon.setReplyFor("update", nullptr);
  daemon.setBatch(json{{"id", "K1"},
                       {"kinds",
                        {{{"network", "wifi|AS1"},
                          {"kind", "stealth"},
                          {"since", "2026-12-16T07:00:00Z"},
                          {"used", "2026-12-16T07:00:00Z"}}}}});
  refresh();
  EXPECT_EQ(defaults.text(q("helper.batch")), q("K1"));
  EXPECT_FALSE(defaults.contains(q("serverType.networks")));

  // The acknowledgement is a defaults change: the list goes again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pauses.pending(300ms) >= 1; }, 5000));
  pauses.fire(300ms);
  ASSERT_TRUE(waitForRequests("update", 2));
  const json update = daemon.requests("update")[1]["update"];
  ASSERT_TRUE(update.contains("kinds"));
  EXPECT_EQ(update["kinds"], json::array());
}

// A late answer to an older request never replaces a newer one.
TEST_F(HelperTunnelTest, ALateAnswerToAnOlderRequestIsDropped) {
  daemon.setState({{"status", "connecting"}, {"run", "run-1"}});
  holdNextReply();
  auto older = tunnel->counters();  // its answer says "connecting", and waits
  ASSERT_TRUE(waitForRequests("state", 1));
  daemon.setState({{"status", "connected"}, {"run", "run-1"}, {"up", 1}, {"down", 2}});
  EXPECT_EQ(QCoro::waitFor(tunnel->counters()), (core::TunnelCounters{1, 2}));
  releaseHeldReply();
  EXPECT_EQ(QCoro::waitFor(std::move(older)), (core::TunnelCounters{1, 2}));
  EXPECT_EQ(tunnel->status(), TunnelStatus::connected);
  EXPECT_EQ(statuses, QList<TunnelStatus>{TunnelStatus::connected});
}

// What a caller waiting on the counters saw; `ended` once its frame is gone.
struct Read {
  std::optional<std::optional<core::TunnelCounters>> counters;
  bool ended = false;
};
struct EndMark {
  Read* read;
  ~EndMark() { read->ended = true; }
};
QCoro::Task<> readCounters(HelperTunnel& tunnel, Read& read) {
  const EndMark mark{&read};
  read.counters = co_await tunnel.counters();
}

// On its own timers and background exchanges, as in the application: a poll asleep, a
// debounced account push asleep and an exchange the daemon has not answered all end when
// the controller is closed or goes, so nothing is left waiting when the application ends;
// a closed controller polls no more and fails new requests at once.
TEST_F(HelperTunnelTest, ClosingOrGoingEndsThePendingPollPushAndExchange) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    signedIn();
    auto gate = std::make_shared<QSemaphore>();
    auto env = environment();
    env.send = nullptr;
    env.sleep = nullptr;
    // The state exchanges after the first wait for the gate: the daemon does not answer.
    auto states = std::make_shared<std::atomic<int>>(0);
    env.exchange = [ipc = ipc, gate, states](const Request& r, milliseconds timeout) {
      if (r.op == u"state" && ++*states > 1) (void)gate->tryAcquire(1, 5000);
      return ipc(r, timeout);
    };
    auto own = std::make_unique<HelperTunnel>(std::move(env));
    QCoro::waitFor(own->load());  // answered: the poll now sleeps
    EXPECT_EQ(own->waiting(), 1u);
    vault.set(q("connect-token"), QByteArray("tok-2"));  // a push, debounced
    ASSERT_TRUE(QTest::qWaitFor([&] { return own->waiting() == 2; }, 5000));
    Read read;
    readCounters(*own, read);
    EXPECT_EQ(own->waiting(), 3u);

    if (destroy) {
      own.reset();
    } else {
      own->close();
      EXPECT_EQ(own->waiting(), 0u);
    }
    EXPECT_TRUE(read.ended);
    ASSERT_TRUE(read.counters.has_value());
    EXPECT_EQ(*read.counters, std::nullopt);
    if (!destroy) {
      const auto requests = daemon.requests("state").size();
      QTest::qWait(20);
      EXPECT_EQ(own->waiting(), 0u);
      EXPECT_EQ(QCoro::waitFor(own->counters()), std::nullopt);
      const QString ref = q("connect-nl-ams-normal");
      const auto started = QCoro::waitFor(own->start(result("nl-ams", "normal"), ref, false));
      ASSERT_FALSE(started.has_value());
      EXPECT_EQ(started.error().message, q("unreachable"));
      EXPECT_EQ(daemon.requests("state").size(), requests);
      EXPECT_TRUE(daemon.requests("start").empty());
    }
    gate->release(10);
    QThreadPool::globalInstance()->waitForDone();
  }
}

}  // namespace
}  // namespace daemonclient
