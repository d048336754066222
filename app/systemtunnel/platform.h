// What the system-extension back end needs of the system's VPN configurations: one
// configuration object with its protocol, connection and preferences, as seams.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "extension/stop.h"
#include "shared/on_demand.h"

namespace systemtunnel {

// The connection's status as the system reports it: the raw values of its six
// statuses; any other value may arrive too.
enum class VpnStatus : int {
  invalid = 0,
  disconnected = 1,
  connecting = 2,
  connected = 3,
  reasserting = 4,
  disconnecting = 5,
};

// A VPN protocol: a tunnel-provider protocol, or one of another type.
struct VpnProtocol {
  bool tunnelProvider = true;
  std::optional<QString> providerBundleIdentifier;
  std::optional<QString> serverAddress;
  std::optional<QVariantMap> providerConfiguration;
  bool includeAllNetworks = false;
  bool excludeLocalNetworks = false;

  bool operator==(const VpnProtocol&) const = default;
};

// The configuration's connection to its tunnel.
class VpnConnection {
 public:
  using Reply = std::function<void(std::optional<QByteArray>)>;
  using ErrorReply = std::function<void(std::optional<extension::ProviderError>)>;

  virtual ~VpnConnection() = default;
  [[nodiscard]] virtual VpnStatus status() const = 0;
  [[nodiscard]] virtual std::optional<QDateTime> connectedDate() const = 0;
  virtual std::expected<void, QString> start(const QVariantMap& options) = 0;
  virtual void stop() = 0;
  // Whether this is a tunnel-provider session, which carries provider messages.
  [[nodiscard]] virtual bool providerSession() const = 0;
  // Hands a message to the extension; its answer (or none) arrives through `reply` on
  // the UI thread. False when sending failed at once; `reply` is then never called.
  virtual bool sendProviderMessage(const QByteArray& message, Reply reply) = 0;
  // The error the tunnel last stopped with, through `done` on the UI thread.
  virtual void fetchLastDisconnectError(ErrorReply done) = 0;

 protected:
  VpnConnection() = default;
  VpnConnection(const VpnConnection&) = default;
  VpnConnection& operator=(const VpnConnection&) = default;
};

// The application's one VPN configuration in the system's preferences.
class VpnConfiguration : public shared::OnDemandConfig {
 public:
  [[nodiscard]] virtual QString localizedDescription() const = 0;
  virtual void setLocalizedDescription(const QString& text) = 0;
  [[nodiscard]] virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  [[nodiscard]] virtual bool onDemandEnabled() const = 0;
  [[nodiscard]] virtual std::optional<QList<shared::OnDemandRule>> onDemandRules() const = 0;
  [[nodiscard]] virtual std::optional<VpnProtocol> protocol() const = 0;
  virtual void setProtocol(const std::optional<VpnProtocol>& protocol) = 0;
  [[nodiscard]] virtual VpnConnection& connection() = 0;

  // The system's preferences; the error text when the system refused.
  virtual QCoro::Task<std::expected<void, QString>> save() = 0;
  virtual QCoro::Task<std::expected<void, QString>> reload() = 0;
  virtual QCoro::Task<std::expected<void, QString>> removeFromPreferences() = 0;

  // Status changes of the connection, delivered on the UI thread until unobserved.
  virtual int observeStatus(std::function<void()> handler) = 0;
  virtual void unobserveStatus(int token) = 0;

  QCoro::Task<bool> loadFromPreferences() final;
  QCoro::Task<bool> saveToPreferences() final;
};

// All the application's VPN configurations, and new ones.
class VpnPreferences {
 public:
  virtual ~VpnPreferences() = default;
  virtual QCoro::Task<std::expected<QList<std::shared_ptr<VpnConfiguration>>, QString>>
  loadAll() = 0;
  virtual std::shared_ptr<VpnConfiguration> create() = 0;

 protected:
  VpnPreferences() = default;
  VpnPreferences(const VpnPreferences&) = default;
  VpnPreferences& operator=(const VpnPreferences&) = default;
};

// A user notification shown at once, without a title.
using PostNotification = std::function<void(const QString& identifier, const QString& body)>;

}  // namespace systemtunnel
