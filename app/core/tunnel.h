// The tunnel interface: the one contract through which the model drives a tunnel back end.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include "core/connect_result.h"

namespace core {

// What a back end believes of its tunnel. Plain values in this order; comparable and
// hashable as any enumeration.
enum class TunnelStatus {
  disconnected,   // no tunnel and none being set up; also "unknown"
  connecting,     // a start is under way, no traffic yet
  connected,      // up and carrying traffic
  reasserting,    // was up, being re-established without a user stop
  disconnecting,  // a stop is under way
  invalid,        // the back end's configuration is missing or unusable
};

// No tunnel exists: the test the API client makes before it talks to the service.
constexpr bool tunnelDown(TunnelStatus status) {
  return status == TunnelStatus::disconnected || status == TunnelStatus::invalid;
}

// Only a working tunnel counts as up (arming reconnection, reading counters).
constexpr bool tunnelUp(TunnelStatus status) { return status == TunnelStatus::connected; }

// The daemon's status word as a status: each of its five words gives the case of the
// same name; any other word, and no word, gives disconnected (never invalid).
TunnelStatus tunnelStatusFromWord(const std::optional<QString>& word);

// The case's name, as the daemon spells the five it reports.
QString tunnelStatusWord(TunnelStatus status);

// A failed install or start, in words for the user and the log.
struct TunnelError {
  QString message;
  bool operator==(const TunnelError&) const = default;
};

// Bytes sent and received by the running tunnel since it came up.
struct TunnelCounters {
  std::int64_t up = 0;
  std::int64_t down = 0;
  bool operator==(const TunnelCounters&) const = default;
};

// A tunnel back end. The model holds its one controller by shared pointer and never
// copies it; every call and the status callback run on the UI thread. Only install()
// and start() report errors; everything else absorbs its failures, and an unchanged
// status, absent counters or a false from tryNormal() are then the only signal.
class TunnelController {
 public:
  using StatusHandler = std::function<void(TunnelStatus)>;

  virtual ~TunnelController() = default;
  TunnelController(const TunnelController&) = delete;
  TunnelController& operator=(const TunnelController&) = delete;

  // What the back end currently believes; cheap, starts no work.
  [[nodiscard]] virtual TunnelStatus status() const = 0;
  // Called on the UI thread with each new status; none: changes go unreported.
  [[nodiscard]] virtual const StatusHandler& onStatus() const = 0;
  virtual void setOnStatus(StatusHandler handler) = 0;
  // Ready to start tunnels without further set-up by the user.
  [[nodiscard]] virtual bool installed() const = 0;
  // When the running tunnel came up; only while connected or reasserting, and known.
  [[nodiscard]] virtual std::optional<QDateTime> connectedDate() const = 0;
  // Once at launch: reads the back end's state and reports the current status.
  virtual QCoro::Task<void> load() = 0;
  // Makes the back end ready; an error means it is not.
  virtual QCoro::Task<std::expected<void, TunnelError>> install() = 0;
  // Hands a start over: `configRef` is the vault key of these credentials, passed on
  // instead of them. Success means only "handed over"; the outcome arrives as statuses.
  virtual QCoro::Task<std::expected<void, TunnelError>> start(const ConnectResult& credentials,
                                                              const QString& configRef,
                                                              bool killSwitch) = 0;
  // Asks for a stop and returns at once; disconnecting, then disconnected follow.
  virtual void stop() = 0;
  // Reconnect by itself after a drop without a user stop; a no-op without the facility.
  virtual QCoro::Task<void> arm() = 0;
  // Withdraws what arm() set up.
  virtual QCoro::Task<void> disarm() = 0;
  // The running tunnel takes up the current preferences without a restart; returns at once.
  virtual void reapplyRoutes() = 0;
  // The running tunnel's byte totals; absent (not zeros) when none is up or unknown.
  virtual QCoro::Task<std::optional<TunnelCounters>> counters() = 0;
  // The running tunnel's protocol word ("wireguard", ...); only while connected or reasserting.
  [[nodiscard]] virtual std::optional<QString> upProtocol() const = 0;
  // Ends the tunnel for good and removes what the back end keeps for it.
  virtual QCoro::Task<void> remove() = 0;
  // While a stealth tunnel is up: try the normal kind here. True: taken, outcome later.
  virtual QCoro::Task<bool> tryNormal(const QString& locationId) = 0;
  // The running tunnel now belongs to these credentials; an automatic restart uses them.
  virtual QCoro::Task<void> keep(const ConnectResult& credentials, const QString& configRef) = 0;
  // The application is ending: every pending request and pause ends now (requests as
  // failed) and nothing polls again, so that no task is left waiting on the back end.
  virtual void close() {}

 protected:
  TunnelController() = default;
};

}  // namespace core
