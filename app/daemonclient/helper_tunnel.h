// The application's tunnel controller: every tunnel request goes to the privileged daemon.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "core/connect_result.h"
#include "core/defaults.h"
#include "core/tunnel.h"
#include "core/waits.h"
#include "daemonclient/helper_ipc.h"
#include "daemonclient/helper_setup.h"
#include "daemonclient/keychain.h"
#include "daemonclient/records.h"
#include "shared/api_hosts.h"
#include "shared/auto_mode.h"

namespace daemonclient {

// Owns no tunnel: it hands the daemon a complete start payload (credentials, account,
// preferences, networks, memories, hosts, direct routes, automatic settings) so that
// the daemon can run and restart the tunnel by itself, and it learns everything back
// from the daemon's answers, which it mirrors into the shared defaults.
//
// Lives on the UI thread, like every call and task of it. Requests run in parallel
// (polls, fire-and-forget updates, starts); each is numbered when it leaves, and an
// answer to an older request than the last one applied is dropped, so a late answer
// never replaces a newer one.
class HelperTunnel final : public QObject, public core::TunnelController {
  Q_OBJECT

 public:
  // Polling pauses: while a tunnel starts or stops, and otherwise.
  static constexpr std::chrono::milliseconds kBusyPoll{1000};
  static constexpr std::chrono::milliseconds kIdlePoll{5000};
  // A burst of vault or defaults changes acts once, this long after the last.
  static constexpr std::chrono::milliseconds kDebounce{300};
  // Exchange timeouts.
  static constexpr std::chrono::milliseconds kStateTimeout{3000};
  static constexpr std::chrono::milliseconds kStartTimeout{10000};
  static constexpr std::chrono::milliseconds kSendTimeout{5000};
  static constexpr std::chrono::milliseconds kRemovalTimeout{10000};

  // Everything the controller reads of the world; tests pass their own.
  struct Environment {
    // One exchange with the daemon; none: `exchange` on a background thread, ended
    // as unreachable when the controller closes.
    std::function<QCoro::Task<Reply>(Request, std::chrono::milliseconds)> send;
    Exchange exchange;
    Keychain* vault = nullptr;           // its changed() means "send the account again"
    core::Defaults* defaults = nullptr;  // its changed() means "compare the kinds sent"
    HelperSetup* setup = nullptr;
    std::function<QDateTime()> now;
    // A pause; polling and the debounces wait only through it. None: a timer of the
    // controller's own, ended when it closes.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    // The direct-routes file handed over for the country "IR".
    std::function<QString()> directRoutesFile;
    // A local notification with this body and the identifier "stopped".
    std::function<void(const QString& body)> notify;
    // The user notification of an automatic move between kinds.
    std::function<void(const shared::AutoNotice&)> postMove;
    // The keys that the kept API host list must verify under to be handed over.
    shared::ApiHosts::Keys hostKeys = shared::ApiHosts::keys();

    // The daemon's socket, the process's vault, shared defaults and daemon set-up,
    // the wall clock and the controller's own timers.
    static Environment system();
  };

  // The application's controller, on the system's environment.
  HelperTunnel();
  explicit HelperTunnel(Environment environment, QObject* parent = nullptr);
  ~HelperTunnel() override;

  [[nodiscard]] core::TunnelStatus status() const override { return status_; }
  [[nodiscard]] const StatusHandler& onStatus() const override { return onStatus_; }
  void setOnStatus(StatusHandler handler) override { onStatus_ = std::move(handler); }
  [[nodiscard]] bool installed() const override;
  [[nodiscard]] std::optional<QDateTime> connectedDate() const override;
  QCoro::Task<void> load() override;
  QCoro::Task<std::expected<void, core::TunnelError>> install() override;
  // Errors: "invalid" when no payload can be built (no credentials under
  // `configRef`, the account incomplete, or the vault unreadable), "busy" when the
  // daemon serves another user's tunnel, else the failed exchange's word.
  QCoro::Task<std::expected<void, core::TunnelError>> start(const core::ConnectResult& credentials,
                                                            const QString& configRef,
                                                            bool killSwitch) override;
  void stop() override;
  // The daemon reconnects by itself; nothing is armed here.
  QCoro::Task<void> arm() override { co_return; }
  QCoro::Task<void> disarm() override { co_return; }
  void reapplyRoutes() override;
  QCoro::Task<std::optional<core::TunnelCounters>> counters() override;
  [[nodiscard]] std::optional<QString> upProtocol() const override;
  QCoro::Task<void> remove() override;
  QCoro::Task<bool> tryNormal(const QString& locationId) override;
  QCoro::Task<void> keep(const core::ConnectResult& credentials, const QString& configRef) override;
  // Also when the controller goes.
  void close() override;

  // What the last applied answer said; none before the first.
  [[nodiscard]] const std::optional<State>& last() const { return last_; }
  // The payload a daemon restart gets again; none when no tunnel is wanted.
  [[nodiscard]] const std::optional<Start>& lastStart() const { return lastStart_; }
  // The per-network kinds last handed to the daemon; none when the tunnel runs without.
  [[nodiscard]] const std::optional<QList<NetKind>>& sentKinds() const { return sentKinds_; }

  // The exchanges and pauses now pending on the controller's own timers and threads.
  [[nodiscard]] std::size_t waiting() const { return waits_->pending(); }

  // The error text of a failed exchange.
  static QString describe(const Error& error);

 private:
  // A try of a normal server that the daemon took.
  struct Tried {
    QString back;    // the stealth location that ran
    QString normal;  // the normal location asked for
  };
  // The account as the vault holds it: unreadable is not the same as absent.
  struct AccountRead {
    bool readable = false;
    std::optional<Account> account;
  };

  core::Defaults& defaults() const { return *env_.defaults; }
  [[nodiscard]] std::optional<QString> ack() const;
  // The next request's number.
  quint64 number() { return ++requests_; }

  // The payload without automatic settings; none when it cannot be complete.
  std::optional<Start> payload(const core::ConnectResult& result, const QString& configRef,
                               bool killSwitch) const;
  void addAutomatic(Start& payload, const core::ConnectResult& result,
                    const std::optional<shared::StartPlan>& plan) const;
  AccountRead account() const;
  Prefs prefs(bool killSwitch) const;
  Hosts hosts() const;

  // Fire and forget, with the current acknowledgement.
  void send(Request request);
  QCoro::Task<> exchange(Request request, quint64 number);
  QCoro::Task<> refresh();
  void startPolling(std::chrono::milliseconds first);
  QCoro::Task<> poll(quint64 generation, std::chrono::milliseconds first);
  QCoro::Task<> resend(Start payload);
  // Takes in the answer to request `number`.
  void apply(const State& answer, quint64 number);
  // `kinds`: whether the batch's per-network kinds may be merged.
  void take(const Batch& batch, bool kinds);
  void accountChanged();
  void kindsChanged();
  QCoro::Task<> pushAccount(quint64 generation);
  QCoro::Task<> pushKinds(quint64 generation, QList<NetKind> kinds);

  Environment env_;
  core::Waits* waits_;  // the system's exchanges and pauses
  bool closed_ = false;
  StatusHandler onStatus_;
  core::TunnelStatus status_ = core::TunnelStatus::disconnected;
  std::optional<State> last_;
  std::optional<Start> lastStart_;
  std::optional<Tried> tried_;
  std::optional<QList<NetKind>> sentKinds_;
  // Cancel-and-replace slots: a task ends when its generation is no longer current.
  quint64 pollGeneration_ = 0;
  quint64 pushGeneration_ = 0;
  quint64 kindsGeneration_ = 0;
  quint64 requests_ = 0;  // the number of the latest request sent
  // The user's stops, and whether the last one held traffic: a start resent after a daemon
  // restart may reach the daemon after a stop made meanwhile, and must be stopped again.
  quint64 stops_ = 0;
  bool stopHold_ = false;
  quint64 applied_ = 0;  // the number of the answer last applied
  // Batch kinds count only in answers to requests sent after the daemon was handed
  // the application's own list, and not while a list waits to be handed over:
  // otherwise the daemon's older list would undo a change such as forgetting networks.
  // A hand-over that failed counts nothing until the next one.
  quint64 kindsFloor_ = 0;
  bool kindsPending_ = false;
};

}  // namespace daemonclient
