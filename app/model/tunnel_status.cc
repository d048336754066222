// The tunnel's status reports turned into the connection state: a fresh connection's
// bookkeeping, the end of a tunnel, and the once-a-second statistics loop.
#include <algorithm>
#include <chrono>

#include "core/json.h"
#include "core/keys.h"
#include "model/app_model.h"
#include "shared/config_store.h"
#include "shared/on_demand.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr qsizetype kRecents = 3;
// Every this many turns with a window visible, the account data is refreshed.
constexpr int kRefreshTurns = 60;
constexpr std::chrono::milliseconds kTurn = 1s;

}  // namespace

void AppModel::tunnelChanged(core::TunnelStatus status) {
  using core::TunnelStatus;
  switch (status) {
    case TunnelStatus::connecting: {
      // The tunnel side started by itself: from rest, or to mend an error it reconnects for.
      if (conn_.is(Conn::Kind::disconnected) ||
          (conn_.is(Conn::Kind::error) && shared::OnDemand::armed(d_))) {
        ledger_.outsideAttempt = ledger_.attempt;
        ledger_.tap.busyStealth = false;
        setConn(Conn::connecting());
      }
      if (conn_.is(Conn::Kind::connecting)) ledger_.tunnelCameUp = ledger_.attempt;
      return;
    }
    case TunnelStatus::connected: {
      arm();
      if (!conn_.is(Conn::Kind::connecting) && !conn_.is(Conn::Kind::reasserting) &&
          !conn_.is(Conn::Kind::disconnected)) {
        return;
      }
      // Back from reasserting the connection goes on; anything else starts one.
      const bool fresh = !(conn_.is(Conn::Kind::reasserting) && connectedAt_);
      setConn(Conn::connected());
      setStillTrying(false);
      if (fresh) freshConnection();
      return;
    }
    case TunnelStatus::reasserting:
      if (conn_.is(Conn::Kind::connected) || conn_.is(Conn::Kind::disconnected)) {
        setConn(Conn::reasserting());
      }
      return;
    case TunnelStatus::disconnecting:
      if (conn_.runs()) setConn(Conn::disconnecting());
      return;
    case TunnelStatus::disconnected:
      tunnelDown();
      return;
    case TunnelStatus::invalid:
      fail(u"local.VPN_PERMISSION"_s);
      return;
  }
}

void AppModel::freshConnection() {
  ledger_.normalFailures.clear();
  setConnectedAt(tunnel_->connectedDate().value_or(env_.now()));
  setUp(0);
  setDown(0);
  setUpRate(0);
  setDownRate(0);
  ledger_.sampled = false;
  setUpProtocol(tunnel_->upProtocol());

  if (!d_.value(core::keys::notificationsAsked)) {
    d_.set(core::keys::notificationsAsked, true);
    if (env_.askNotifications) env_.askNotifications();
  }

  setResult(runningResult(d_.get(core::keys::tunnelRow), result_, effectiveKind(), vault_, d_,
                          env_.now()));
  if (result_) {
    const core::RowKey key{result_->locationId, result_->kind};
    QList<core::RowKey> list{key};
    for (const core::RowKey& r : recents_) {
      if (list.size() == kRecents) break;
      if (r != key) list.push_back(r);
    }
    setRecents(std::move(list));
  }

  autoCameUp();
  pollStats();
  later([this] { return refreshAfterUp(); });
  if (ledger_.routesStale) {
    ledger_.routesStale = false;
    tunnel_->reapplyRoutes();
  }
}

QCoro::Task<> AppModel::refreshAfterUp() {
  const QPointer<AppModel> self(this);
  co_await refreshEntitlement(true);
  if (!self) co_return;
  co_await sendReports();
  if (!self) co_return;
  co_await prefetchNormal();
}

void AppModel::tunnelDown() {
  if (d_.contains(core::keys::tunnelStopReason) || d_.contains(core::keys::onDemandHold)) {
    disarm();  // the reason itself stays for whoever handles it
  }

  switch (conn_.kind()) {
    case Conn::Kind::connecting: {
      const int n = ledger_.attempt;
      // The tunnel side's own attempt under on-demand: it tells of its end itself.
      if (ledger_.outsideAttempt == n &&
          (shared::OnDemand::armed(d_) || d_.contains(core::keys::onDemandHold))) {
        setConn(Conn::disconnected());
        if (auto reason = takeStopReason()) show(std::move(*reason));
        return;
      }
      // A report from before this attempt's tunnel began: its own timers decide.
      if (ledger_.tunnelCameUp != n) return;
      const std::optional<QString> reason = takeStopReason();
      if (!reason || *reason == u"SERVER_UNREACHABLE") {
        tunnelFailed();
        return;
      }
      // The attempt stays connecting until the handling decides.
      later([this, n, code = *reason] { return handleStop(n, code, false); });
      return;
    }
    case Conn::Kind::connected:
    case Conn::Kind::reasserting:
    case Conn::Kind::disconnecting: {
      const bool stopped = !conn_.is(Conn::Kind::disconnecting);
      ++ledger_.statsRun;  // the statistics loop ends at its next turn
      setConnectedAt(std::nullopt);
      setUpProtocol(std::nullopt);
      setConn(Conn::disconnected());
      if (stopped) {
        if (auto reason = takeStopReason()) show(std::move(*reason));
      }
      later([this] { return refreshEntitlement(true); });
      return;
    }
    case Conn::Kind::disconnected:
    case Conn::Kind::error:
      return;
  }
}

void AppModel::show(QString reason) {
  const int n = ledger_.attempt;
  later([this, n, reason = std::move(reason)] { return handleStop(n, reason, true); });
}

QCoro::Task<> AppModel::handleStop(int attempt, QString reason, bool disarmFirst) {
  const QPointer<AppModel> self(this);
  if (disarmFirst) {
    const auto tunnel = tunnel_;
    co_await tunnel->disarm();
  }
  // A tap meanwhile has the last word.
  if (stale(self, attempt)) co_return;
  co_await handleStopReason(reason);
}

// ---- The statistics loop ----

void AppModel::pollStats() {
  const int run = ++ledger_.statsRun;
  later([this, run] { return statsLoop(run); });
}

QCoro::Task<> AppModel::statsLoop(int run) {
  const QPointer<AppModel> self(this);
  const auto tick = env_.tick;
  int turns = 0;
  while (self && ledger_.statsRun == run && conn_.runs()) {
    refreshNormalTry(env_.now());
    if (!active_) {
      // Nothing to show: the next visible sample starts afresh.
      ledger_.sampled = false;
      co_await tick(kTurn);
      continue;
    }

    std::optional<core::TunnelCounters> counters;
    {
      // Held only for the read: a paused loop keeps nothing of the model's alive.
      const auto tunnel = tunnel_;
      counters = co_await tunnel->counters();
    }
    if (!self || ledger_.statsRun != run) co_return;
    if (counters) {
      if (ledger_.sampled) {
        // A counter that went back (a restarted engine) is the new base, not a negative rate.
        setUpRate(static_cast<double>(std::max<qint64>(counters->up - up_, 0)));
        setDownRate(static_cast<double>(std::max<qint64>(counters->down - down_, 0)));
      }
      setUp(counters->up);
      setDown(counters->down);
      ledger_.sampled = true;
    }
    if (auto protocol = tunnel_->upProtocol()) setUpProtocol(std::move(protocol));

    takeTunnelNotice();
    takeTryOutcome();
    takeAutoNotice();

    if (++turns % kRefreshTurns == 0) {
      co_await refreshEntitlement(false);
      if (!self) co_return;
      co_await loadLocations(false);
      if (!self) co_return;
      co_await prefetchNormal();
      if (!self) co_return;
    }
    co_await tick(kTurn);
  }
}

// ---- The configuration of the running tunnel ----

std::optional<core::ConnectResult> AppModel::runningResult(
    const std::optional<QString>& row, const std::optional<core::ConnectResult>& current,
    const QString& kind, shared::SecretStore& vault, const core::Defaults& defaults,
    const QDateTime& now) {
  const auto decode =
      [](const std::optional<QByteArray>& data) -> std::optional<core::ConnectResult> {
    if (!data) return std::nullopt;
    auto decoded = core::JSONDecoder::api().decode<core::ConnectResult>(*data);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
  };

  if (const std::optional<core::RowKey> key = rowKey(row)) {
    if (current && current->locationId == key->id && current->kind == key->kind) return current;
    if (auto cached = decode(shared::ConfigStore::load(vault, key->id, key->kind, now, defaults))) {
      return cached;
    }
  }
  if (current) return current;
  std::optional<QByteArray> latest = shared::ConfigStore::latest(vault, kind, now, defaults);
  if (!latest) latest = shared::ConfigStore::latest(vault, u"normal"_s, now, defaults);
  return decode(latest);
}

}  // namespace model
