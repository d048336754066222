// The pieces of the connect road that the server-type rules share: the entitlement gate,
// the row for a kind, the restart after a change and the reload of the network memory.
#include <chrono>

#include "model/app_model.h"

namespace model {
namespace {

// A restart looks this many times for the tunnel to be down, this long apart.
constexpr int kDownLooks = 50;
constexpr std::chrono::milliseconds kDownPause{100};

}  // namespace

shared::AutoGate AppModel::gate(const std::optional<core::Entitlement>& entitlement,
                                const QDateTime& now) const {
  shared::AutoGate g;
  g.autoServerType = autoOn();
  if (!entitlement) return g;
  g.serving = entitlement->serving;
  // The meters speak only for a cycle that has not ended.
  if (entitlement->cycleEnd && now < *entitlement->cycleEnd) {
    g.normalThrottled = entitlement->normal.throttled;
    g.stealthExhausted = entitlement->stealth.exhausted;
  }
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
