// One system-extension back end over fakes: preferences, extension manager, vault,
// shared defaults, a hand-set clock and periods a hundred times shorter.
#pragma once

#include <memory>

#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"
#include "app/systemtunnel/fakes.h"
#include "systemtunnel/system_tunnel.h"

namespace systemtunnel::testing {

// Runs the event loop for a while, so detached tasks and timers get their turn.
inline void settle(int ms = 30) {
  QCoro::waitFor(
      [ms]() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }());
}

struct BackEnd {
  BackEnd() {
    vault.values.insert(QStringLiteral("connect-token"), QByteArray("token-1"));
    env.vault = &vault;
    env.defaults = defaults.store.get();
    env.now = [this] { return clock; };
    env.sleep = fastSleep();
    env.post = [this](const QString& id, const QString& body) { posted.push_back({id, body}); };
    env.moveNotification = [this](const shared::AutoNotice& n) { moves.push_back(n); };
    env.routesFile = routes.filePath(QStringLiteral("direct-routes.json"));
    env.randomKey = [] { return QByteArray(32, 'k'); };
    extension =
        std::make_unique<SystemExtension>(manager, QStringLiteral("org.tolvo.tunnel"), fastSleep());
    tunnel = std::make_unique<SystemTunnel>(preferences, *extension,
                                            QStringLiteral("org.tolvo.tunnel"), env);
  }

  // Detached waits (polls every 15 s, answer deadlines) end only on their next wake-up:
  // give them that turn, or their frames would outlive the test.
  ~BackEnd() {
    tunnel.reset();
    settle(200);
  }

  // The configuration the back end wrote or adopted.
  FakeConfiguration& config() { return static_cast<FakeConfiguration&>(*tunnel->manager()); }

  static core::ConnectResult credentials(const char* location = "de-fra") {
    core::ConnectResult c;
    c.machineId = QStringLiteral("m-7");
    c.locationId = QString::fromLatin1(location);
    c.kind = QStringLiteral("normal");
    c.countryCode = QStringLiteral("DE");
    c.city = core::LocalizedText{{QStringLiteral("en"), QStringLiteral("Frankfurt")},
                                 {QStringLiteral("de"), QStringLiteral("Frankfurt am Main")}};
    return c;
  }

  shared::testing::MemoryVault vault;
  shared::testing::TempDefaults defaults;
  QTemporaryDir routes;
  QDateTime clock = shared::testing::at("2026-03-01T12:00:00Z");
  FakePreferences preferences;
  FakeExtensionManager manager;
  BridgeEnv env;
  QList<std::pair<QString, QString>> posted;
  QList<shared::AutoNotice> moves;
  std::unique_ptr<SystemExtension> extension;
  std::unique_ptr<SystemTunnel> tunnel;
};

}  // namespace systemtunnel::testing
