// How a failed connect attempt ends: the service's refusals, busy servers and tunnels
// that did not come up; the next server or the other kind within the same tap, the
// one-tap offers, the per-network move to stealth and the stealth suggestion.
#include <algorithm>

#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "shared/auto_mode.h"
#include "shared/config_store.h"
#include "shared/start_rules.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;

const QString kNormal = u"normal"_s;
const QString kStealth = u"stealth"_s;

constexpr qint64 kDay = 86'400;
// Two normal failures this close together suggest stealth.
constexpr qint64 kSuggestWindow = 600;
// A refusal of the suggestion keeps it away this long.
constexpr qint64 kSuggestPause = 86'400;

bool usable(const core::Location& l) { return l.available && !l.locked; }

bool movesOn(const QString& code) {
  return code == u"SERVER_UNREACHABLE" || code == u"MACHINE_FULL" ||
         code == u"LOCATION_UNAVAILABLE" || code == u"PROVISION_TIMEOUT";
}

// The next try of a normal server on a network that just failed on it: 1, 3, 7, then
// every 30 days. The level comes from stored JSON and from the daemon, so any value is
// clamped into the list, and the count stays within what the daemon accepts.
void backOff(shared::AutoEntry& entry, const QDateTime& now) {
  const qint64 level = shared::StartRules::backoff(entry.backoff);
  const qint64 step =
      std::min<qint64>(level, static_cast<qint64>(shared::AutoRules::backoffDays.size()) - 1);
  entry.nextNormalTry = now.addSecs(shared::AutoRules::backoffDays[step] * kDay);
  entry.backoff = shared::StartRules::backoff(level + 1);
}

}  // namespace

QString AppModel::connectFallback(const QString& code) {
  static const QStringList plain{u"VALIDATION_ERROR"_s, u"NOT_FOUND"_s, u"FORBIDDEN"_s,
                                 u"INVALID_STATE"_s, u"COST_CEILING_EXCEEDED"_s};
  if (plain.contains(code) || code.startsWith(u"SHIELD_")) return u"generic"_s;
  return u"connect.generic"_s;
}

QCoro::Task<> AppModel::connectFailed(api::APIError error, core::RowKey target) {
  const QPointer<AppModel> self(this);
  const int n = ledger_.attempt;
  const QString code = error.code;
  if (code == u"NO_PLAN" || code == u"local.NEEDS_USER" || code == u"SESSION_REVOKED" ||
      code == u"ACCOUNT_BLOCKED") {
    setConn(Conn::disconnected());
  } else if (code == u"PLAN_EXPIRED") {
    co_await refreshEntitlement(true);
    if (stale(self, n)) co_return;
    fail(code);
  } else if (code == u"STEALTH_ALLOWANCE_USED") {
    co_await stealthUsed();
  } else if (code == u"MACHINE_FULL" || code == u"LOCATION_UNAVAILABLE") {
    co_await busy(code, target, false);
  } else if (code == u"PROVISION_TIMEOUT") {
    if (autoOn()) {
      co_await loadLocations(true);
      if (stale(self, n)) co_return;
      if (goOn(code, target)) co_return;
    }
    fail(code);
  } else if (code == u"RATE_LIMITED") {
    setConn(Conn::disconnected());
    setToast(rateLimited(error));
  } else {
    fail(connectFallback(code));
  }
}

QCoro::Task<> AppModel::stealthUsed() {
  const QPointer<AppModel> self(this);
  const int n = ledger_.attempt;
  setToast(core::L(u"error.STEALTH_ALLOWANCE_USED.title"_s));
  co_await refreshEntitlement(true);
  if (stale(self, n)) co_return;
  connectTo(core::RowKey{QString(), kNormal});
}

bool AppModel::goOn(const QString& code, const core::RowKey& failed) {
  const Tap& tap = ledger_.tap;
  const bool planFallsBack =
      tap.plan && (tap.plan->kind() == shared::AutoPlan::Kind::normalFirst ||
                   (tap.plan->kind() == shared::AutoPlan::Kind::normal && tap.plan->fallback()));
  const bool mayFallBack = !tap.stealthLeg && ledger_.attemptKind == kNormal && planFallsBack;
  if (!autoOn() || tap.calls >= 2 || !movesOn(code)) return false;

  const QDateTime now = env_.now();
  const bool normalFirst = tap.plan && tap.plan->kind() == shared::AutoPlan::Kind::normalFirst;
  if (mayFallBack && (code == u"SERVER_UNREACHABLE" || normalFirst)) {
    const shared::AutoGate g = gate(entitlement_, now);
    if (!g.serving || g.stealthExhausted) return false;
    // A row of no kind would let the road restart the kind in force, normal here, so the
    // move names its stealth location; with none listed there is nothing to move to.
    const std::optional<core::RowKey> stealth = stealthTarget(failed);
    if (!stealth) return false;
    if (normalFirst) {
      // Normal did not hold here: the network stays on stealth for a growing while.
      shared::AutoEntry entry =
          shared::AutoMemory::entry(tap.network, now, d_)
              .value_or(shared::AutoEntry{
                  .network = tap.network, .kind = kStealth, .since = now, .usedAt = now});
      backOff(entry, now);
      remember(entry, now);
    }
    ledger_.tap.stealthLeg = true;
    ledger_.tap.automatic = true;
    ledger_.tap.cut = std::nullopt;
    setTryingStealth(true);
    go(stealth);
    return true;
  }

  if (targetIsFastest_) {
    const auto offer = busyOffer(failed, locations_, latency_);
    if (offer && offer->kind() == ConnectOffer::Kind::connectTo) {
      std::optional<QString> city;
      if (const auto l = location(failed)) city = l->city.resolved(env_.lang());
      setBusyMovedFrom(city);
      go(offer->row());
      return true;
    }
  }
  return false;
}

QCoro::Task<> AppModel::busy(QString code, core::RowKey failed, bool fromStop) {
  const QPointer<AppModel> self(this);
  const int n = ledger_.attempt;
  co_await loadLocations(true);
  if (stale(self, n)) co_return;

  if (ledger_.tap.busyStealth) {
    fail(u"local.ALL_BUSY"_s);
    co_return;
  }
  if (!fromStop && goOn(code, failed)) co_return;

  if (const auto offer = busyOffer(failed, locations_, latency_)) {
    fail(code);
    setOffer(offer);
    co_return;
  }

  if (failed.kind == kNormal) {
    const std::optional<core::RowKey> t = stealthTarget(failed);
    const QDateTime now = env_.now();
    const QString network = ledger_.tap.network.isEmpty()
                                ? shared::AutoMemory::networkKey(interfaceType_, d_)
                                : ledger_.tap.network;
    const auto entry = shared::AutoMemory::entry(network, now, d_);
    const bool pinned = entry && entry->pinnedUntil && now < *entry->pinnedUntil;
    const shared::AutoGate g = gate(entitlement_, now);
    if (t && autoOn() && g.serving && !g.stealthExhausted && !ledger_.tap.stealthBusy &&
        serverType_ != ServerType::stealth) {
      if (serverType_ == ServerType::automatic && !pinned && !fromStop && ledger_.tap.calls < 2) {
        ledger_.tap.stealthLeg = true;
        ledger_.tap.automatic = true;
        ledger_.tap.cut = std::nullopt;
        ledger_.tap.busyStealth = true;
        setTryingStealth(true);
        go(t);
        co_return;
      }
      fail(u"local.ALL_BUSY"_s);
      setOffer(ConnectOffer::connectStealth(*t));
      co_return;
    }
  }
  fail(u"local.ALL_BUSY"_s);
}

std::optional<core::RowKey> AppModel::stealthTarget(const core::RowKey& failed) const {
  if (auto twin = autoTarget(kStealth, failed)) return twin;
  QList<core::Location> stealth;
  for (const core::Location& l : locations_) {
    if (l.kind == kStealth && usable(l)) stealth.push_back(l);
  }
  if (const auto pick = fastest(stealth, kStealth, latency_)) {
    return core::RowKey{pick->locationId, pick->kind};
  }
  return std::nullopt;
}

std::optional<ConnectOffer> AppModel::busyOffer(const core::RowKey& failed,
                                                const QList<core::Location>& all,
                                                const QMap<core::RowKey, int>& latency) {
  QList<core::Location> candidates;
  for (const core::Location& l : all) {
    if (l.kind != failed.kind || !usable(l)) continue;
    if (l.locationId == failed.id) continue;
    candidates.push_back(l);
  }
  if (candidates.isEmpty()) {
    if (failed.kind == kStealth) return ConnectOffer::connectNormally();
    return std::nullopt;
  }
  const auto keyOf = [](const core::Location& l) { return core::RowKey{l.locationId, l.kind}; };
  // Strictly smaller replaces the pick, so ties keep list order.
  std::optional<core::Location> pick;
  for (const core::Location& l : candidates) {
    const auto ms = latency.find(keyOf(l));
    if (ms == latency.end()) continue;
    if (!pick || *ms < latency.value(keyOf(*pick))) pick = l;
  }
  if (!pick) {
    for (const core::Location& l : candidates) {
      if (!pick || l.load < pick->load) pick = l;
    }
  }
  return ConnectOffer::connectTo(keyOf(*pick));
}

void AppModel::tunnelFailed() {
  const int n = ledger_.attempt;
  const bool offline = ledger_.offlineAttempt == n;
  const QString kind = ledger_.attemptKind;
  const QDateTime now = env_.now();

  const bool voided = d_.get(core::keys::tunnelStartVoid).value_or(false);
  d_.remove(core::keys::tunnelStartVoid);

  if (!offline && !voided && online_ && target_ && goOn(u"SERVER_UNREACHABLE"_s, *target_)) return;
  fail(offline ? u"local.API_UNREACHABLE"_s : u"local.SERVER_UNREACHABLE"_s);

  if (offline && kind == kStealth) {
    if (shared::ConfigStore::prefetched(vault_, now, d_) ||
        shared::ConfigStore::latest(vault_, kNormal, now, d_)) {
      setOffer(ConnectOffer::connectNormalServer());
    }
  }

  if (kind != kNormal || offline || autoOn()) return;
  ledger_.normalFailures.push_back(now);
  while (ledger_.normalFailures.size() > 2) ledger_.normalFailures.removeFirst();
  suggestStealth(now);
}

void AppModel::suggestStealth(const QDateTime& now) {
  if (stealthOn_ || !entitlement_ || !entitlement_->serving) return;
  if (entitlement_->stealthUsedUp(now)) return;
  const QList<QDateTime>& failures = ledger_.normalFailures;
  if (failures.size() < 2) return;
  if (const auto refused = d_.get(core::keys::stealthSuggestNotNowAt);
      refused && refused->secsTo(now) < kSuggestPause) {
    return;
  }
  if (failures.front().secsTo(now) > kSuggestWindow) return;

  ledger_.normalFailures.clear();
  const QPointer<AppModel> self(this);
  setAlert(AlertInfo(core::L(u"stealth.suggest.title"_s), core::L(u"stealth.suggest.body"_s),
                     {AlertInfo::Action{core::L(u"common.yes"_s), false,
                                        [self] {
                                          if (!self) return;
                                          self->setStealthOn(true);
                                          self->connectTo(std::nullopt);
                                        }},
                      AlertInfo::Action{core::L(u"privacy.notNow"_s), false, [self] {
                                          if (self) {
                                            self->d_.set(core::keys::stealthSuggestNotNowAt,
                                                         self->now());
                                          }
                                        }}}));
}

}  // namespace model
