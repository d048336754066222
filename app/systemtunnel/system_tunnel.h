// The system-extension tunnel back end: the tunnel runs in a packet-tunnel extension
// configured through the system's VPN configuration. Complete, but the application
// constructs the daemon-backed controller instead.
#pragma once

#include <memory>
#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include "core/connect_result.h"
#include "core/defaults.h"
#include "core/tunnel.h"
#include "systemtunnel/platform.h"
#include "systemtunnel/system_extension.h"
#include "systemtunnel/tunnel_bridge.h"

namespace systemtunnel {

// Used on the UI thread only. Configuration changes pass through one serial queue, so
// they never overlap, and a failed change does not block the next.
class SystemTunnel final : public QObject, public core::TunnelController {
  Q_OBJECT

 public:
  static constexpr const char* kDescription = "TOLVO VPN";

  SystemTunnel(VpnPreferences& preferences, SystemExtension& extension, QString tunnelBundleID,
               BridgeEnv env, QObject* parent = nullptr);
  ~SystemTunnel() override;

  [[nodiscard]] core::TunnelStatus status() const override;
  [[nodiscard]] const StatusHandler& onStatus() const override { return onStatus_; }
  void setOnStatus(StatusHandler handler) override { onStatus_ = std::move(handler); }
  [[nodiscard]] bool installed() const override;
  [[nodiscard]] std::optional<QDateTime> connectedDate() const override;
  QCoro::Task<void> load() override;
  QCoro::Task<std::expected<void, core::TunnelError>> install() override;
  QCoro::Task<std::expected<void, core::TunnelError>> start(const core::ConnectResult& credentials,
                                                            const QString& configRef,
                                                            bool killSwitch) override;
  void stop() override;
  QCoro::Task<void> arm() override;
  QCoro::Task<void> disarm() override;
  void reapplyRoutes() override;
  QCoro::Task<std::optional<core::TunnelCounters>> counters() override;
  [[nodiscard]] std::optional<QString> upProtocol() const override;
  QCoro::Task<void> remove() override;
  QCoro::Task<bool> tryNormal(const QString& locationId) override;
  QCoro::Task<void> keep(const core::ConnectResult& credentials, const QString& configRef) override;

  // The status for a raw connection status: the six known ones by name, any other
  // value disconnected.
  static core::TunnelStatus statusFor(VpnStatus raw);
  // Sets or removes "armed" in the provider configuration; a protocol without one
  // keeps none, and one of another type is left alone.
  static void mark(std::optional<VpnProtocol>& protocol, bool armed);
  // Describes the connection: server address from the city and country, and the
  // provider configuration's "v", "kind", "configRef", "machineId", "locationId".
  static void describe(VpnProtocol& protocol, const core::ConnectResult& credentials,
                       const QString& configRef);

  [[nodiscard]] const std::shared_ptr<VpnConfiguration>& manager() const { return manager_; }
  TunnelBridge& bridge();
  // The vault changed: the bridge may have a new snapshot to send.
  void vaultChanged() { bridge().stateChanged(); }

 private:
  using Edit = std::function<void(VpnProtocol&)>;
  using Change = std::function<QCoro::Task<std::expected<void, QString>>()>;

  QCoro::Task<std::expected<void, QString>> queued(Change change);
  QCoro::Task<std::expected<void, QString>> save(Edit edit);
  QCoro::Task<std::expected<void, QString>> write(Edit edit);
  void adopt(std::shared_ptr<VpnConfiguration> configuration);
  QCoro::Task<void> disarmNow();
  void clearArmed();

  VpnPreferences& preferences_;
  SystemExtension& extension_;
  const QString tunnelBundleID_;
  const BridgeEnv env_;
  std::shared_ptr<VpnConfiguration> manager_;
  std::optional<int> observer_;
  std::unique_ptr<TunnelBridge> bridge_;
  StatusHandler onStatus_;
  // The serial queue: each change takes a ticket and runs when it is served.
  quint64 nextTicket_ = 0;
  quint64 serving_ = 0;
  // Earlier than any connection, so that the first one may be armed.
  QDateTime stoppedAt_ = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
  bool installing_ = false;
  std::optional<std::expected<void, core::TunnelError>> installResult_;

 Q_SIGNALS:
  void queueAdvanced();
  void installFinished();
};

}  // namespace systemtunnel
