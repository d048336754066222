// The application's side of the conversation with the packet-tunnel extension: state
// snapshots, polled replies, stop reasons and status deliveries.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "core/defaults.h"
#include "core/tunnel.h"
#include "extension/messages.h"
#include "extension/snapshot.h"
#include "shared/auto_mode.h"
#include "shared/secret_store.h"
#include "systemtunnel/platform.h"
#include "systemtunnel/system_extension.h"

namespace systemtunnel {

// What the bridge works with besides the configuration: vault, defaults, clock,
// waiting, notifications and the direct-route file.
struct BridgeEnv {
  shared::SecretStore* vault = nullptr;
  core::Defaults* defaults = nullptr;
  std::function<QDateTime()> now;
  Sleep sleep;
  PostNotification post;  // the user notification for a notice word
  std::function<void(const shared::AutoNotice&)> moveNotification;
  QString routesFile;
  std::function<QByteArray()> randomKey;  // 32 fresh random bytes
};

// Owned by the system-extension back end and used on the UI thread only. Every
// operation absorbs its failures: no reply reads as nothing, false or no counters.
class TunnelBridge final : public QObject {
  Q_OBJECT

 public:
  using Manager = std::function<std::shared_ptr<VpnConfiguration>()>;
  // Runs a configuration change through the owner's serial queue.
  using Saving = std::function<QCoro::Task<void>(std::function<QCoro::Task<void>()>)>;
  using Delivery = std::function<void(core::TunnelStatus)>;

  static constexpr std::chrono::milliseconds kDebounce{300};
  static constexpr std::chrono::seconds kAnswer{2};
  static constexpr std::chrono::seconds kReapplyAnswer{10};

  // The live facts of one tunnel session, mirrored from the replies.
  static const QStringList& sessionKeys();

  TunnelBridge(Manager manager, Saving saving, BridgeEnv env, QObject* parent = nullptr);

  // The configuration was loaded with this status.
  QCoro::Task<void> loaded(core::TunnelStatus status);
  // The connection's status changed; deliveries happen in arrival order.
  void changed(core::TunnelStatus status, Delivery delivery);
  // Sends the snapshot when it changed for the extension.
  QCoro::Task<void> push();
  // Vault or defaults changed: one push 0.3 s after the last of a burst.
  void stateChanged();
  // The start options: {"snapshot": the encoded snapshot}.
  QVariantMap options(const QString& configRef);
  // The key handed to the extension: the configuration's, else 32 fresh bytes.
  QByteArray storeKey();
  QCoro::Task<bool> tryNormal(const QString& locationId);
  // Asks for the routing preferences to be applied again; returns at once.
  void reapply();
  QCoro::Task<std::optional<core::TunnelCounters>> sync();
  // Tells the extension to discard what it holds and forgets the store key.
  QCoro::Task<void> wipe();

  [[nodiscard]] const std::optional<extension::TunnelSnapshot>& sent() const { return sent_; }
  [[nodiscard]] bool wasUp() const { return wasUp_; }

 Q_SIGNALS:
  void wipeFinished();

 private:
  [[nodiscard]] bool running() const;
  [[nodiscard]] bool hasToken() const;
  QCoro::Task<std::optional<extension::TunnelReply>> exchange(extension::TunnelRequest request);
  QCoro::Task<std::optional<QByteArray>> answer(VpnConnection& connection,
                                                const QByteArray& message,
                                                std::chrono::milliseconds within);
  bool attachSnapshot(extension::TunnelRequest& request);
  void startPolling(std::chrono::seconds every);
  void stopPolling() { ++pollGeneration_; }
  QCoro::Task<void> takeReason();
  void began();
  void post(const QString& word);
  void dropForeignTryOutcome();
  QCoro::Task<void> drainDeliveries();
  QCoro::Task<void> runWipe();

  const Manager manager_;
  const Saving saving_;
  const BridgeEnv env_;
  std::optional<extension::TunnelSnapshot> sent_;
  bool wasUp_ = false;
  bool wiping_ = false;
  bool delivering_ = false;
  // A newer push or poll ends the older one at its next wake-up.
  quint64 pushGeneration_ = 0;
  quint64 pollGeneration_ = 0;
  std::deque<std::pair<core::TunnelStatus, Delivery>> deliveries_;
};

}  // namespace systemtunnel
