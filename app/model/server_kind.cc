// The server-type setting, the kind in force and what follows when it changes.
#include "core/keys.h"
#include "model/app_model.h"
#include "shared/protocol_memory.h"

namespace model {
namespace {

const QString kNormal = QStringLiteral("normal");
const QString kStealth = QStringLiteral("stealth");

constexpr qint64 kStealthKeptSecs = 2'592'000;  // stealth stays on unknown networks 30 days

}  // namespace

void AppModel::wireServerKind() {
  for (const auto signal : {&AppModel::entitlementChanged, &AppModel::stealthOnChanged,
                            &AppModel::serverTypeChanged, &AppModel::autoNetworksChanged}) {
    connect(this, signal, this, &AppModel::effectiveKindChanged);
  }
  connect(this, &AppModel::effectiveKindChanged, this, &AppModel::rowsChanged);
  connect(this, &AppModel::effectiveKindChanged, this, &AppModel::selectionChanged);
  connect(this, &AppModel::locationsChanged, this, &AppModel::rowsChanged);
  connect(this, &AppModel::selectionsChanged, this, &AppModel::selectionChanged);
  // The tunnel side and the service client write these from wherever they run.
  connect(&d_, &core::Defaults::changed, this, [this](const QString& key) {
    if (key == core::keys::clientNetwork(interfaceType_).name ||
        key == core::keys::serverTypeStealthUntil.name) {
      Q_EMIT effectiveKindChanged();
    }
  });
}

QString AppModel::networkKind() const {
  const QString key = shared::AutoMemory::networkKey(interfaceType_, d_);
  // The list as held: pins and next tries play no part here.
  for (const shared::AutoEntry& e : autoNetworks_) {
    if (e.network == key) return e.kind;
  }
  const auto until = shared::AutoMemory::stealthUntil(d_);
  return until && env_.now() < *until ? kStealth : kNormal;
}

bool AppModel::stealthSetting() const {
  const QString remembered = networkKind();
  if (!autoOn()) return stealthOn_;
  if (serverType_ == ServerType::stealth) return true;
  if (serverType_ == ServerType::normal) return false;
  return remembered == kStealth;
}

QString AppModel::effectiveKind() const {
  if (!stealthSetting()) return kNormal;
  if (entitlement_ && entitlement_->stealthUsedUp(env_.now())) return kNormal;
  return kStealth;
}

void AppModel::setServerType(ServerType value) {
  if (value == serverType_) return;
  const QString old = effectiveKind();
  assignServerType(value);
  if (serverNotice_ && serverNotice_->kind() == ServerNotice::Kind::toNormal) {
    setServerNotice(std::nullopt);
  }
  kindChanged(old);
}

void AppModel::setStealth(bool on) {
  const QString old = effectiveKind();
  setStealthOn(on);
  kindChanged(old);
}

void AppModel::kindChanged(const QString& from) {
  // The rows of the other kind, fresh, whether or not the kind moved.
  later([this] { return loadLocations(true); });
  const QString now = effectiveKind();
  if (now == from) return;
  const bool up = conn_.runs();
  if (!up && !conn_.is(Conn::Kind::connecting)) {
    disarm();
    return;
  }
  if (up && result_ && result_->kind == now) {
    // The tunnel side already moved to this kind: the running tunnel stays.
    const QString ref = QStringLiteral("connect-%1-%2").arg(result_->locationId, result_->kind);
    later([this, result = *result_, ref] { return keepTunnel(result, ref); });
    return;
  }
  // The same location in the new kind, whatever its state; else the automatic choice.
  std::optional<core::RowKey> row;
  if (result_) {
    if (const auto l = location(core::RowKey{result_->locationId, now})) row = l->id();
  }
  const QPointer<AppModel> self(this);
  restart([self, row] {
    if (self) self->connectTo(row);
  });
}

QCoro::Task<> AppModel::keepTunnel(core::ConnectResult result, QString configRef) {
  const auto tunnel = tunnel_;
  co_await tunnel->keep(result, configRef);
}

void AppModel::migrateServerType(const QDateTime& now) {
  if (!autoOn()) return;  // pending until the service offers "auto"
  if (d_.value(core::keys::serverTypeMigrated)) return;
  assignServerType(ServerType::automatic);
  if (stealthOn_) {
    // Stealth stays on every network the tunnel side knows, and for a while on the others.
    const QList<shared::AutoEntry> stored = shared::AutoMemory::networks(d_);
    QSet<QString> known;
    for (const auto& e : stored) known.insert(e.network);
    QStringList networks;
    for (const auto& step :
         shared::ProtocolMemory::stored(d_).value_or(QList<shared::RememberedStep>{})) {
      networks.push_back(step.network);
    }
    QList<shared::AutoEntry> list = stored;
    for (auto& e : shared::AutoRules::migrated(networks, now)) {
      if (!known.contains(e.network)) list.push_back(std::move(e));
    }
    d_.setCodable(core::keys::serverTypeNetworks, shared::AutoRules::pruned(list, now));
    d_.set(core::keys::serverTypeStealthUntil, now.addSecs(kStealthKeptSecs));
    reloadAuto();
    setServerNotice(ServerNotice::migrated());
  }
  d_.set(core::keys::serverTypeMigrated, true);
}

void AppModel::publishTargets() {
  const auto current = selections_.constFind(effectiveKind());
  const std::optional<core::RowKey> selected =
      current == selections_.cend() ? std::nullopt : std::optional(*current);
  QMap<QString, QString> targets;
  for (const QString& kind : {kNormal, kStealth}) {
    std::optional<core::Location> found;
    if (selected && selected->kind == kind) found = location(selected);
    if (!found) {
      if (const auto row = autoTarget(kind, selected)) found = location(row);
    }
    if (!found && selections_.contains(kind)) found = location(selections_.value(kind));
    if (!found) found = fastest(locations_, kind, latency_);
    if (found) targets.insert(kind, found->locationId);
  }
  d_.set(core::keys::serverTypeTargets, targets);
}

}  // namespace model
