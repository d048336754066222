// The offer to try a normal server while stealth runs, the try itself, its outcome and
// the user's answer to it: keep the normal server, or go back to stealth.
#include "core/json.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "shared/config_store.h"
#include "shared/normal_try.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;

const QString kNormal = u"normal"_s;
const QString kStealth = u"stealth"_s;

// How long each event keeps the next offer away.
constexpr qint64 kTaken = 86'400;
constexpr qint64 kWorked = 604'800;
constexpr qint64 kFailed = 259'200;
constexpr qint64 kBackToStealth = 2'592'000;
// A tunnel must have held this long before it is offered a move.
constexpr qint64 kStable = 180;

QString rowText(const QString& id, const QString& kind) { return id + u'|' + kind; }

std::optional<core::ConnectResult> decoded(const std::optional<QByteArray>& data) {
  if (!data) return std::nullopt;
  auto result = core::JSONDecoder::api().decode<core::ConnectResult>(*data);
  if (!result) return std::nullopt;
  return std::move(*result);
}

}  // namespace

void AppModel::refreshNormalTry(const QDateTime& now) {
  const bool tryRuns = conn_.runs() && d_.get(core::keys::tunnelTrying).value_or(false);
  if (tryRuns != trying_) setTrying(tryRuns);

  // What the tunnel runs; a try does not move the row until it is kept.
  if (conn_.is(Conn::Kind::connected) && !tryRuns) {
    if (const auto row = d_.get(core::keys::tunnelRow);
        row && (!result_ || rowText(result_->locationId, result_->kind) != *row)) {
      const auto running = runningResult(row, result_, effectiveKind(), vault_, d_, now);
      if (running && (!result_ || running->locationId != result_->locationId ||
                      running->kind != result_->kind)) {
        setResult(running);
      }
    }
  }

  std::optional<core::Location> offer;
  if (!autoOn() && normalTryDue(now)) {
    QList<core::Location> pool;
    for (const core::Location& l : locations_) {
      if (l.kind == kNormal && l.available && !l.locked) pool.push_back(l);
    }
    // The same place on a normal server first, else the fastest.
    for (const core::Location& l : pool) {
      if (l.locationId == result_->locationId) {
        offer = l;
        break;
      }
    }
    if (!offer) offer = fastest(pool, kNormal, latency_);
  }
  if (offer != normalTry_) setNormalTry(std::move(offer));
}

bool AppModel::normalTryDue(const QDateTime& now) const {
  if (!stealthOn_ || !entitlement_) return false;
  const core::Entitlement& e = *entitlement_;
  if (e.stealthUsedUp(now)) return false;
  if (!conn_.is(Conn::Kind::connected) || !result_ || result_->kind != kStealth) return false;
  const auto stable = d_.get(core::keys::tunnelStableSince);
  if (!stable || stable->secsTo(now) < kStable) return false;
  if (!e.serving || (e.normal.throttled && e.inCycle(now))) return false;
  if (!tryNormalAfter_ || now < *tryNormalAfter_) return false;
  const UpdateState update = updateState();
  return !trying_ && !alert_ && update != UpdateState::required && update != UpdateState::osTooOld;
}

void AppModel::tryNormalServer() {
  if (!normalTry_) return;
  snoozeTry(kTaken);
  const QString id = normalTry_->locationId;
  setNormalTry(std::nullopt);
  later([this, id] { return askTry(id); });
}

QCoro::Task<> AppModel::askTry(QString locationId) {
  const QPointer<AppModel> self(this);
  const auto tunnel = tunnel_;
  const bool taken = co_await tunnel->tryNormal(locationId);
  if (!self || !taken) co_return;
  refreshNormalTry(env_.now());
}

void AppModel::takeTryOutcome() {
  const auto outcome = d_.codable<shared::NormalTry::Outcome>(core::keys::tunnelTryOutcome);
  if (!outcome) return;
  if (autoOn()) {
    d_.remove(core::keys::tunnelTryOutcome);
    return;
  }
  // A success is answered on the connection it made; a failure once the tunnel holds.
  if (outcome->outcome == u"worked" && !conn_.runs()) return;
  if (outcome->outcome == u"failed" && conn_.is(Conn::Kind::reasserting)) return;
  d_.remove(core::keys::tunnelTryOutcome);

  const QDateTime now = env_.now();
  if (outcome->outcome == u"worked") {
    snoozeTry(kWorked);
    if (d_.get(core::keys::tunnelRow) != rowText(outcome->normal, kNormal)) return;
    const auto normal =
        decoded(shared::ConfigStore::load(vault_, outcome->normal, kNormal, now, d_));
    if (!normal) return;
    setResult(normal);
    // Without stealth left this cycle there is nothing to ask.
    if (entitlement_ && entitlement_->stealthUsedUp(now)) return;
    const QPointer<AppModel> self(this);
    const QString back = outcome->back;
    setAlert(AlertInfo(core::L(u"stealth.tryNormal.offTitle"_s),
                       core::L(u"stealth.tryNormal.offBody"_s),
                       {AlertInfo::Action{core::L(u"common.yes"_s), false,
                                          [self, kept = *normal] {
                                            if (self) self->keepNormal(kept);
                                          }},
                        AlertInfo::Action{core::L(u"privacy.notNow"_s), false, [self, back] {
                                            if (self) self->backToStealth(back);
                                          }}}));
  } else if (outcome->outcome == u"notFetched") {
    if (conn_.runs()) setToast(core::L(u"stealth.tryNormal.failed"_s));
  } else if (outcome->outcome == u"failed") {
    snoozeTry(kFailed);
    if (conn_.runs()) setToast(core::L(u"stealth.tryNormal.failed"_s));
  }
}

void AppModel::keepNormal(const core::ConnectResult& result) {
  ledger_.normalFailures.clear();
  const bool tunnelRunsIt = d_.get(core::keys::tunnelRow) == rowText(result.locationId, kNormal);
  const bool wasNormal = result_ && result_->kind == kNormal;

  const QString from = effectiveKind();
  setStealthOn(false);
  kindChanged(from);

  if (tunnelRunsIt) {
    // A later restart of the tunnel side starts on it.
    const QString ref = shared::ConfigStore::vaultKey(result.locationId, kNormal);
    later([this, result, ref] { return keepTunnel(result, ref); });
    return;
  }
  if (wasNormal && (conn_.runs() || conn_.is(Conn::Kind::connecting))) {
    core::RowKey row{QString(), kNormal};
    if (const auto l = location(core::RowKey{result.locationId, result.kind})) row = l->id();
    const QPointer<AppModel> self(this);
    restart([self, row] {
      if (self) self->connectTo(row);
    });
  }
}

void AppModel::backToStealth(const QString& back) {
  snoozeTry(kBackToStealth);
  if (result_ && result_->kind == kStealth) return;
  core::RowKey row{QString(), kStealth};
  if (const auto l = location(core::RowKey{back, kStealth})) row = l->id();
  const QPointer<AppModel> self(this);
  restart([self, row] {
    if (self) self->connectTo(row);
  });
}

}  // namespace model
