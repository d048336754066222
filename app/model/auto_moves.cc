// Automatic mode's bookkeeping: what kind a connection came up on per network, the moves
// told to the user, the tunnel side's own moves and notices, and the user's pins.
#include "core/json.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "shared/auto_mode.h"
#include "shared/config_store.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;

const QString kNormal = u"normal"_s;
const QString kStealth = u"stealth"_s;
const QString kToNormal = u"toNormal"_s;
const QString kToStealth = u"toStealth"_s;

// Keeping stealth pins the network this long.
constexpr qint64 kKeepStealth = 2'592'000;
// Networks on which a move to stealth was told, most recent last.
constexpr qsizetype kToldNetworks = 50;

shared::AutoEntry freshEntry(const QString& network, const QString& kind, const QDateTime& at) {
  return shared::AutoEntry{.network = network, .kind = kind, .since = at, .usedAt = at};
}

}  // namespace

void AppModel::remember(const shared::AutoEntry& entry, const QDateTime& at) {
  shared::AutoMemory::write(entry, at, d_);
  reloadAuto();
}

void AppModel::autoCameUp() {
  setTryingStealth(false);
  Tap& tap = ledger_.tap;
  if (tap.busyStealth) {
    // A move forced by busy servers says nothing about the network.
    tap.busyStealth = false;
    if (notifyMoves_ && result_ && result_->kind == kStealth) {
      setServerNotice(ServerNotice::busyStealth(core::RowKey{result_->locationId, result_->kind}));
    }
    return;
  }
  if (!autoOn() || !tap.plan || !result_ || tap.network.isEmpty()) return;

  const QDateTime now = env_.now();
  const std::optional<shared::AutoEntry> stored = shared::AutoMemory::entry(tap.network, now, d_);
  QString remembered = kNormal;
  if (stored) {
    remembered = stored->kind;
  } else if (const auto until = shared::AutoMemory::stealthUntil(d_); until && now < *until) {
    remembered = kStealth;
  }
  const QString kind = result_->kind;
  // Only a planned move back makes a stealth network normal.
  if (kind == kNormal && tap.plan->kind() != shared::AutoPlan::Kind::normalFirst &&
      remembered == kStealth) {
    return;
  }

  shared::AutoEntry entry = stored.value_or(freshEntry(tap.network, remembered, now));
  entry.usedAt = now;
  if (remembered == kind) {
    remember(entry, now);
    return;
  }
  entry.kind = kind;
  entry.since = now;
  QString move = kToStealth;
  if (kind == kNormal) {
    entry.nextNormalTry.reset();
    entry.movedToNormalAt = now;
    entry.backoff = 0;
    move = kToNormal;
  }
  remember(entry, now);
  tell(move, core::RowKey{result_->locationId, kind}, tap.network);
}

void AppModel::tell(const QString& move, const core::RowKey& row, const QString& network) {
  if (!notifyMoves_) return;
  if (move == kToNormal) {
    setServerNotice(ServerNotice::toNormal(row, network));
    return;
  }
  // A move to stealth is told once per network.
  QStringList told = d_.get(core::keys::serverTypeToStealthShown).value_or(QStringList());
  if (told.contains(network)) return;
  told.push_back(network);
  while (told.size() > kToldNetworks) told.removeFirst();
  d_.set(core::keys::serverTypeToStealthShown, told);
  setServerNotice(ServerNotice::toStealth(row));
}

void AppModel::takeAutoNotice() {
  const auto notice = d_.codable<shared::AutoNotice>(core::keys::serverTypeNotice);
  if (!notice) return;
  d_.remove(core::keys::serverTypeNotice);
  reloadAuto();
  if (!autoOn()) return;
  const core::RowKey row{notice->locationId, notice->move == kToNormal ? kNormal : kStealth};
  tell(notice->move, row, notice->network);
}

void AppModel::takeTunnelNotice() {
  if (!d_.get(core::keys::tunnelNotice)) return;
  d_.remove(core::keys::tunnelNotice);
  setToast(core::L(u"error.STEALTH_ALLOWANCE_USED.title"_s));
  // The tunnel side moved to the newest normal configuration.
  const auto data = shared::ConfigStore::latest(vault_, kNormal, env_.now(), d_);
  if (!data) return;
  auto normal = core::JSONDecoder::api().decode<core::ConnectResult>(*data);
  setResult(normal ? std::optional(std::move(*normal)) : std::nullopt);
}

void AppModel::keepStealth() {
  QString network;
  if (serverNotice_ && serverNotice_->kind() == ServerNotice::Kind::toNormal &&
      !serverNotice_->network().isEmpty()) {
    network = serverNotice_->network();
  } else {
    network = shared::AutoMemory::networkKey(interfaceType_, d_);
  }
  setServerNotice(std::nullopt);

  const QDateTime now = env_.now();
  shared::AutoEntry entry =
      shared::AutoMemory::entry(network, now, d_).value_or(freshEntry(network, kStealth, now));
  entry.kind = kStealth;
  entry.since = now;
  // An earlier pin that reaches further stays.
  const QDateTime pin = now.addSecs(kKeepStealth);
  if (!entry.pinnedUntil || *entry.pinnedUntil < pin) entry.pinnedUntil = pin;
  remember(entry, now);

  std::optional<core::RowKey> row;
  if (result_) row = autoTarget(kStealth, core::RowKey{result_->locationId, result_->kind});
  const core::RowKey target = row.value_or(core::RowKey{QString(), kStealth});
  if (conn_.busy()) {
    const QPointer<AppModel> self(this);
    restart([self, target] {
      if (self) self->connectTo(target);
    });
  } else {
    connectTo(target);
  }
}

void AppModel::setNetworkChoice(const QString& network, const QString& choice) {
  if (choice != u"auto" && choice != kNormal && choice != kStealth) return;
  const QDateTime now = env_.now();
  std::optional<shared::AutoEntry> entry = shared::AutoMemory::entry(network, now, d_);
  if (!entry) return;
  if (choice == u"auto") {
    entry->pinnedUntil.reset();
  } else {
    entry->pinnedUntil = shared::distantFuture();
    entry->kind = choice;
    entry->since = now;
  }
  remember(*entry, now);
}

}  // namespace model
