// The connect road: from a tap to the credentials phase, through the entitlement, the
// kind and location (with the automatic plan), the device and the daemon; with the
// disconnect, the offer, the selection and the pieces the server-type rules share.
#include <chrono>

#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "shared/on_demand.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;

const QString kNormal = u"normal"_s;
const QString kStealth = u"stealth"_s;

// A normal-first start moves back to stealth when normal does not hold past this mark.
constexpr double kNormalFirstCut = 13.0;
// A network moved to normal this recently stays where it is.
constexpr qint64 kMovedRecently = 86'400;

// A restart looks this many times for the tunnel to be down, this long apart.
constexpr int kDownLooks = 50;
constexpr std::chrono::milliseconds kDownPause{100};

}  // namespace

// ---- Taps and attempts ----

void AppModel::tapRing() {
  switch (conn_.kind()) {
    case Conn::Kind::connecting:
    case Conn::Kind::connected:
    case Conn::Kind::reasserting:
      disconnect();
      return;
    case Conn::Kind::disconnecting:
      return;
    case Conn::Kind::disconnected:
    case Conn::Kind::error:
      break;
  }
  if (online_) {
    connectTo(std::nullopt);
  } else {
    setToast(core::L(u"home.offline"_s));
  }
}

void AppModel::connectTo(std::optional<core::RowKey> row) {
  Q_EMIT connectRequested(row);
  ledger_.tap = Tap{};
  setBusyMovedFrom(std::nullopt);
  setTryingStealth(false);
  go(std::move(row));
}

void AppModel::go(std::optional<core::RowKey> row) {
  const int n = ++ledger_.attempt;
  // A stop left by an earlier tunnel belongs to that one.
  d_.remove(core::keys::tunnelStopReason);
  d_.remove(core::keys::tunnelStopRow);
  setConn(Conn::connecting());
  setOffer(std::nullopt);
  setStillTrying(false);
  setResult(std::nullopt);
  setUpProtocol(std::nullopt);
  setTarget(std::nullopt);
  ledger_.routesStale = false;
  later([this, n, row = std::move(row)] { return run(n, row); });
}

QCoro::Task<> AppModel::run(int attempt, std::optional<core::RowKey> row) {
  const QPointer<AppModel> self(this);
  const auto tunnel = tunnel_;

  // A reconnect rule left in force would race this start.
  if (shared::OnDemand::armed(d_) || d_.get(core::keys::onDemandHold)) {
    co_await tunnel->disarm();
  }
  if (!self) co_return;
  if (!entitlement_) co_await refreshEntitlement(true);
  if (stale(self, attempt)) co_return;

  if (!entitlement_) {
    fail(u"local.API_UNREACHABLE"_s);
    co_return;
  }
  if (!entitlement_->serving) {
    // Without any plan there is nothing to tell; any other state is an ended plan.
    if (entitlement_->status == u"none") {
      setConn(Conn::disconnected());
    } else {
      fail(u"PLAN_EXPIRED"_s);
    }
    co_return;
  }

  // The kind and the candidate row.
  QString kind;
  std::optional<core::RowKey> candidate;
  if (row) {
    kind = row->kind;
    candidate = row;
  } else {
    const QString inForce = effectiveKind();
    kind = inForce;
    const std::optional<core::RowKey> selected =
        selections_.contains(inForce) ? std::optional(selections_.value(inForce)) : std::nullopt;
    candidate = selected;
    // Planned once per tap, before its first request; a retry keeps the plan.
    if (ledger_.tap.calls == 0 && autoOn() && serverType_ == ServerType::automatic) {
      const shared::AutoPlan plan = autoPlan(env_.now());
      ledger_.tap.plan = plan;
      kind = plan.serverKind();
      if (plan.kind() == shared::AutoPlan::Kind::normalFirst) {
        ledger_.tap.automatic = true;
        ledger_.tap.cut = kNormalFirstCut;
      }
      candidate = autoTarget(kind, selected);
    }
  }
  ledger_.attemptKind = kind;

  if (!deviceID_) {
    const bool registered = co_await registerDevice(std::nullopt);
    if (!self) co_return;
    if (!registered) {
      if (!stale(self, attempt)) setConn(Conn::disconnected());
      // Freeing a slot in the sheet resumes this tap.
      if (sheet_ == SheetKind::deviceLimit) ledger_.fixTapAt = env_.now();
      co_return;
    }
    if (stale(self, attempt)) co_return;
  }

  // The location: the given row or the candidate when listed, else the fastest.
  std::optional<core::Location> place;
  if (row) {
    place = location(row);
  } else if (candidate) {
    place = location(candidate);
  }
  const bool chosen = place.has_value();
  if (!place) place = fastest(locations_, kind, latency_);
  if (!place) {
    const core::RowKey none{QString(), kind};  // named, as fetchAndStart says why
    co_await busy(u"LOCATION_UNAVAILABLE"_s, none, false);
    co_return;
  }
  setTarget(core::RowKey{place->locationId, place->kind});
  setTargetIsFastest(!chosen || ledger_.tap.fastest);

  if (!tunnel->installed()) {
    const auto installed = co_await tunnel->install();
    if (stale(self, attempt)) co_return;
    if (!installed) {
      fail(u"local.VPN_PERMISSION"_s);
      co_return;
    }
  }

  ++ledger_.tap.calls;
  co_await fetchAndStart(attempt, *place, kind, chosen);
}

shared::AutoPlan AppModel::autoPlan(const QDateTime& now) {
  const QString network = shared::AutoMemory::networkKey(interfaceType_, d_);
  ledger_.tap.network = network;
  const std::optional<shared::AutoEntry> entry = shared::AutoMemory::entry(network, now, d_);
  QString kind = kNormal;
  if (entry) {
    kind = entry->kind;
  } else if (const auto until = shared::AutoMemory::stealthUntil(d_); until && now < *until) {
    kind = kStealth;
  }
  const shared::AutoGate g = gate(entitlement_, now);
  const auto ahead = [&now](const std::optional<QDateTime>& at) { return at && now < *at; };
  const bool pinned = entry && ahead(entry->pinnedUntil);

  if (g.stealthExhausted) return shared::AutoPlan::normal(false);
  if (kind == kNormal) return shared::AutoPlan::normal(!pinned);

  bool normalUsable = false;
  for (const core::Location& l : locations_) {
    if (l.kind == kNormal && l.available && !l.locked) {
      normalUsable = true;
      break;
    }
  }
  const bool movedRecently = entry && entry->movedToNormalAt && now >= *entry->movedToNormalAt &&
                             entry->movedToNormalAt->secsTo(now) < kMovedRecently;
  if (!switchBack_ || !normalUsable || g.normalThrottled ||
      (entry && ahead(entry->nextNormalTry)) || pinned || movedRecently) {
    return shared::AutoPlan::stealth();
  }
  return shared::AutoPlan::normalFirst();
}

void AppModel::disconnect() {
  ++ledger_.attempt;
  setStillTrying(false);
  setBusyMovedFrom(std::nullopt);
  setTryingStealth(false);
  // A move to normal is told for the running connection only; other notices stay.
  if (serverNotice_ && serverNotice_->kind() == ServerNotice::Kind::toNormal) {
    setServerNotice(std::nullopt);
  }
  if (tunnel_->status() != core::TunnelStatus::disconnected) {
    setConn(Conn::disconnecting());
    tunnel_->stop();
  } else {
    setConn(Conn::disconnected());
    disarm();
  }
}

void AppModel::takeOffer() {
  if (!offer_) {
    connectTo(std::nullopt);
    return;
  }
  const ConnectOffer offer = *offer_;
  switch (offer.kind()) {
    case ConnectOffer::Kind::connectTo:
    case ConnectOffer::Kind::connectStealth:
      connectTo(offer.row());
      return;
    case ConnectOffer::Kind::connectNormalServer:
      connectStoredNormal();
      return;
    case ConnectOffer::Kind::connectNormally:
      // The fastest normal location; the tap remembers that stealth was busy.
      connectTo(core::RowKey{QString(), kNormal});
      ledger_.tap.stealthBusy = true;
      return;
  }
}

void AppModel::select(std::optional<core::RowKey> row) {
  const QString kind = row ? row->kind : effectiveKind();
  QMap<QString, core::RowKey> chosen = selections_;
  if (row) {
    chosen.insert(kind, *row);
  } else {
    chosen.remove(kind);
  }
  setSelections(std::move(chosen));
  if (serverNotice_ && serverNotice_->kind() == ServerNotice::Kind::toNormal) {
    setServerNotice(std::nullopt);
  }
  if (conn_.busy()) {
    const QPointer<AppModel> self(this);
    restart([self] {
      if (self) self->connectTo(std::nullopt);
    });
  } else {
    disarm();
  }
}

void AppModel::fail(const QString& code) {
  ++ledger_.attempt;  // every timer and task of the attempt is stale now
  setConn(Conn::error(code));
  setStillTrying(false);
  setOffer(std::nullopt);
}

// ---- Pieces the server-type rules share ----

shared::AutoGate AppModel::gate(const std::optional<core::Entitlement>& entitlement,
                                const QDateTime& now) const {
  shared::AutoGate g;
  g.autoServerType = autoOn();
  if (!entitlement) return g;
  g.serving = entitlement->serving;
  // The meters speak only for a cycle that has not ended.
  g.normalThrottled = entitlement->normal.throttled && entitlement->inCycle(now);
  g.stealthExhausted = entitlement->stealthUsedUp(now);
  return g;
}

std::optional<core::RowKey> AppModel::autoTarget(const QString& kind,
                                                 const std::optional<core::RowKey>& row) const {
  if (!row) return std::nullopt;
  const core::RowKey wanted{row->id, kind};
  const auto l = location(wanted);
  if (!l) return std::nullopt;
  // The user's own row counts as it is; its twin in the other kind only when usable.
  if (row->kind == kind || (l->available && !l->locked)) return wanted;
  return std::nullopt;
}

void AppModel::restart(std::function<void()> start) {
  const int n = ++ledger_.attempt;
  setConn(Conn::connecting());
  setStillTrying(false);
  tunnel_->stop();
  later([this, n, start = std::move(start)] { return startWhenDown(n, start); });
}

QCoro::Task<> AppModel::startWhenDown(int attempt, std::function<void()> start) {
  const QPointer<AppModel> self(this);
  const auto tunnel = tunnel_;
  const auto sleep = env_.sleep;
  for (int look = 0; look < kDownLooks; ++look) {
    if (tunnel->status() == core::TunnelStatus::disconnected) break;
    co_await sleep(kDownPause);
    if (!self) co_return;
  }
  // Still not down after about 5 s: start anyway.
  if (stale(self, attempt)) co_return;
  start();
}

void AppModel::reloadAuto() { setAutoNetworks(shared::AutoMemory::networks(d_)); }

}  // namespace model
