#include "systemtunnel/system_tunnel.h"

#include <QCoroSignal>

#include "core/keys.h"
#include "shared/auto_mode.h"
#include "shared/on_demand.h"

namespace systemtunnel {
namespace {

using core::TunnelStatus;

QCoro::Task<void> detached(QCoro::Task<void> task) { co_await std::move(task); }

core::TunnelError failure(const QString& text) { return core::TunnelError{text}; }

}  // namespace

SystemTunnel::SystemTunnel(VpnPreferences& preferences, SystemExtension& extension,
                           QString tunnelBundleID, BridgeEnv env, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      extension_(extension),
      tunnelBundleID_(std::move(tunnelBundleID)),
      env_(std::move(env)) {}

SystemTunnel::~SystemTunnel() {
  if (manager_ && observer_) manager_->unobserveStatus(*observer_);
}

TunnelBridge& SystemTunnel::bridge() {
  if (!bridge_) {
    QPointer<SystemTunnel> self(this);
    bridge_ = std::make_unique<TunnelBridge>(
        [self]() -> std::shared_ptr<VpnConfiguration> { return self ? self->manager_ : nullptr; },
        [self](std::function<QCoro::Task<void>()> block) -> QCoro::Task<void> {
          if (!self) co_return;
          Change arg = [block]() -> QCoro::Task<std::expected<void, QString>> {
            co_await block();
            co_return std::expected<void, QString>{};
          };
          (void)co_await self->queued(std::move(arg));
        },
        env_);
  }
  return *bridge_;
}

TunnelStatus SystemTunnel::statusFor(VpnStatus raw) {
  switch (raw) {
    case VpnStatus::invalid:
      return TunnelStatus::invalid;
    case VpnStatus::disconnected:
      return TunnelStatus::disconnected;
    case VpnStatus::connecting:
      return TunnelStatus::connecting;
    case VpnStatus::connected:
      return TunnelStatus::connected;
    case VpnStatus::reasserting:
      return TunnelStatus::reasserting;
    case VpnStatus::disconnecting:
      return TunnelStatus::disconnecting;
  }
  return TunnelStatus::disconnected;
}

TunnelStatus SystemTunnel::status() const {
  if (!manager_) return TunnelStatus::disconnected;
  return statusFor(manager_->connection().status());
}

bool SystemTunnel::installed() const {
  return manager_ && extension_.state() == SystemExtension::State::active;
}

std::optional<QDateTime> SystemTunnel::connectedDate() const {
  if (!manager_) return std::nullopt;
  return manager_->connection().connectedDate();
}

std::optional<QString> SystemTunnel::upProtocol() const {
  const TunnelStatus s = status();
  if (!manager_ || (s != TunnelStatus::connected && s != TunnelStatus::reasserting)) {
    return std::nullopt;
  }
  return env_.defaults->get(core::keys::tunnelProtocol);
}

void SystemTunnel::mark(std::optional<VpnProtocol>& protocol, bool armed) {
  if (!protocol || !protocol->tunnelProvider || !protocol->providerConfiguration) return;
  if (armed) {
    protocol->providerConfiguration->insert(QStringLiteral("armed"), true);
  } else {
    protocol->providerConfiguration->remove(QStringLiteral("armed"));
  }
}

void SystemTunnel::describe(VpnProtocol& protocol, const core::ConnectResult& credentials,
                            const QString& configRef) {
  protocol.serverAddress = credentials.city[QStringLiteral("en")].value_or(QString()) +
                           QStringLiteral(", ") + credentials.countryCode;
  QVariantMap map = protocol.providerConfiguration.value_or(QVariantMap{});
  map.insert(QStringLiteral("v"), qint64(2));
  map.insert(QStringLiteral("kind"), credentials.kind);
  map.insert(QStringLiteral("configRef"), configRef);
  map.insert(QStringLiteral("machineId"), credentials.machineId);
  map.insert(QStringLiteral("locationId"), credentials.locationId);
  protocol.providerConfiguration = std::move(map);
}

QCoro::Task<std::expected<void, QString>> SystemTunnel::queued(Change change) {
  QPointer<SystemTunnel> self(this);
  const quint64 ticket = nextTicket_++;
  while (self && serving_ != ticket) co_await qCoro(this, &SystemTunnel::queueAdvanced);
  auto result = co_await change();
  if (self) {
    ++serving_;
    Q_EMIT queueAdvanced();
  }
  co_return result;
}

void SystemTunnel::clearArmed() {
  env_.defaults->remove(core::keys::onDemandArmed);
  shared::OnDemand::clear(*env_.defaults);
}

void SystemTunnel::adopt(std::shared_ptr<VpnConfiguration> configuration) {
  if (manager_ && observer_) manager_->unobserveStatus(*observer_);
  observer_.reset();
  manager_ = std::move(configuration);
  if (!manager_) return;
  QPointer<SystemTunnel> self(this);
  observer_ = manager_->observeStatus([self] {
    if (!self) return;
    self->bridge().changed(self->status(), [self](TunnelStatus s) {
      if (self && self->onStatus_) self->onStatus_(s);
    });
  });
}

QCoro::Task<std::expected<void, QString>> SystemTunnel::write(Edit edit) {
  if (manager_) (void)co_await manager_->reload();
  std::shared_ptr<VpnConfiguration> config = manager_ ? manager_ : preferences_.create();
  std::optional<VpnProtocol> protocol = config->protocol();
  if (!protocol || !protocol->tunnelProvider) protocol = VpnProtocol{};
  protocol->providerBundleIdentifier = tunnelBundleID_;
  if (!protocol->serverAddress) protocol->serverAddress = QString::fromLatin1(kDescription);
  edit(*protocol);
  mark(protocol, false);
  config->setProtocol(protocol);
  config->setLocalizedDescription(QString::fromLatin1(kDescription));
  config->setEnabled(true);
  config->setOnDemandEnabled(false);
  config->setOnDemandRules(std::nullopt);
  if (auto saved = co_await config->save(); !saved) co_return saved;
  clearArmed();
  if (auto reloaded = co_await config->reload(); !reloaded) co_return reloaded;
  adopt(config);
  co_return std::expected<void, QString>{};
}

QCoro::Task<std::expected<void, QString>> SystemTunnel::save(Edit edit) {
  if (!(co_await extension_.activate())) {
    co_return std::unexpected(QStringLiteral("The system extension is not active."));
  }
  // Arguments of a co_await live in named locals: GCC 12 destroys temporaries there twice.
  Change change = [this, edit]() { return write(edit); };
  co_return co_await queued(std::move(change));
}

QCoro::Task<void> SystemTunnel::load() {
  const auto all = co_await preferences_.loadAll();
  adopt(all && !all->isEmpty() ? all->front() : nullptr);
  co_await bridge().loaded(status());
}

QCoro::Task<std::expected<void, core::TunnelError>> SystemTunnel::install() {
  QPointer<SystemTunnel> self(this);
  if (installing_) {
    co_await qCoro(this, &SystemTunnel::installFinished);
    co_return installResult_.value_or(std::unexpected(failure(QStringLiteral("cancelled"))));
  }
  installing_ = true;
  Edit nothing = [](VpnProtocol&) {};
  const auto saved = co_await save(std::move(nothing));
  std::expected<void, core::TunnelError> result;
  if (!saved) result = std::unexpected(failure(saved.error()));
  if (!self) co_return result;
  installResult_ = result;
  installing_ = false;
  Q_EMIT installFinished();
  co_return result;
}

QCoro::Task<std::expected<void, core::TunnelError>> SystemTunnel::start(
    const core::ConnectResult& credentials, const QString& configRef, bool killSwitch) {
  QPointer<SystemTunnel> self(this);
  const core::ConnectResult creds = credentials;
  const QString ref = configRef;
  Edit edit = [this, creds, ref, killSwitch](VpnProtocol& p) {
    const QByteArray key = bridge().storeKey();
    describe(p, creds, ref);
    p.includeAllNetworks = killSwitch;
    p.excludeLocalNetworks = true;
    p.providerConfiguration->insert(QStringLiteral("storeKey"), key);
  };
  const auto saved = co_await save(std::move(edit));
  if (!saved) co_return std::unexpected(failure(saved.error()));
  if (!self || !manager_) co_return std::expected<void, core::TunnelError>{};
  QVariantMap options = bridge().options(ref);
  options.insert(shared::OnDemand::source());
  options.insert(shared::StartPlan::options(*env_.defaults));
  if (auto started = manager_->connection().start(options); !started) {
    co_return std::unexpected(failure(started.error()));
  }
  co_return std::expected<void, core::TunnelError>{};
}

QCoro::Task<void> SystemTunnel::keep(const core::ConnectResult& credentials,
                                     const QString& configRef) {
  QPointer<SystemTunnel> self(this);
  const core::ConnectResult creds = credentials;
  const QString ref = configRef;
  Change arg = [this, creds, ref]() -> QCoro::Task<std::expected<void, QString>> {
    const auto config = manager_;
    if (!config) co_return std::expected<void, QString>{};
    (void)co_await config->reload();
    auto protocol = config->protocol();
    if (!protocol || !protocol->tunnelProvider) co_return std::expected<void, QString>{};
    if (protocol->providerConfiguration) {
      const QVariant held = protocol->providerConfiguration->value(QStringLiteral("configRef"));
      if (held.metaType().id() == QMetaType::QString && held.toString() == ref) {
        co_return std::expected<void, QString>{};
      }
    }
    describe(*protocol, creds, ref);
    config->setProtocol(protocol);
    (void)co_await config->save();
    (void)co_await config->reload();
    co_return std::expected<void, QString>{};
  };
  (void)co_await queued(std::move(arg));
  if (self) co_await bridge().push();
}

void SystemTunnel::stop() {
  env_.defaults->remove(core::keys::bridgeSession);
  stoppedAt_ = env_.now();
  if (!shared::OnDemand::armed(*env_.defaults)) {
    if (!manager_) return;
    if (!manager_->onDemandEnabled()) {
      manager_->connection().stop();
      return;
    }
  }
  // On-demand would bring the tunnel straight back: disarm first, then stop.
  auto disarmThenStop = [](QPointer<SystemTunnel> self) -> QCoro::Task<void> {
    if (!self) co_return;
    Change arg = [self]() -> QCoro::Task<std::expected<void, QString>> {
      co_await self->disarmNow();
      if (self && self->manager_) self->manager_->connection().stop();
      co_return std::expected<void, QString>{};
    };
    (void)co_await self->queued(std::move(arg));
  };
  detached(disarmThenStop(QPointer<SystemTunnel>(this)));
}

QCoro::Task<void> SystemTunnel::arm() {
  if (shared::OnDemand::armed(*env_.defaults)) co_return;
  Change arg = [this]() -> QCoro::Task<std::expected<void, QString>> {
    if (shared::OnDemand::armed(*env_.defaults)) co_return std::expected<void, QString>{};
    const auto config = manager_;
    if (!config || config->connection().status() != VpnStatus::connected) {
      co_return std::expected<void, QString>{};
    }
    const QDateTime up = config->connection().connectedDate().value_or(env_.now());
    // A tunnel that came up before the user's last stop is never armed.
    if (!(up > stoppedAt_)) co_return std::expected<void, QString>{};
    std::function<void(shared::OnDemandConfig&)> marking = [](shared::OnDemandConfig& c) {
      auto& vpn = static_cast<VpnConfiguration&>(c);
      auto protocol = vpn.protocol();
      mark(protocol, true);
      vpn.setProtocol(protocol);
    };
    co_await shared::OnDemand::arm(*config, std::move(marking), *env_.defaults);
    co_return std::expected<void, QString>{};
  };
  (void)co_await queued(std::move(arg));
}

QCoro::Task<void> SystemTunnel::disarm() {
  Change arg = [this]() -> QCoro::Task<std::expected<void, QString>> {
    co_await disarmNow();
    co_return std::expected<void, QString>{};
  };
  (void)co_await queued(std::move(arg));
}

QCoro::Task<void> SystemTunnel::disarmNow() {
  QPointer<SystemTunnel> self(this);
  if (!shared::OnDemand::armed(*env_.defaults) && (!manager_ || !manager_->onDemandEnabled())) {
    shared::OnDemand::clear(*env_.defaults);
    co_return;
  }
  if (!manager_) {
    const auto all = co_await preferences_.loadAll();
    if (!self) co_return;
    if (!all) {
      shared::OnDemand::disarmFailed(*env_.defaults);
      co_return;
    }
    adopt(all->isEmpty() ? nullptr : all->front());
    if (!manager_) {
      clearArmed();
      co_return;
    }
  }
  const auto config = manager_;
  bool saved = false;
  for (int attempt = 0; attempt < 2 && !saved; ++attempt) {
    if (attempt > 0) (void)co_await config->reload();
    config->setOnDemandEnabled(false);
    config->setOnDemandRules(std::nullopt);
    auto protocol = config->protocol();
    mark(protocol, false);
    config->setProtocol(protocol);
    saved = (co_await config->save()).has_value();
  }
  if (!self) co_return;
  if (saved) {
    (void)co_await config->reload();
    if (!self) co_return;
    clearArmed();
  } else {
    shared::OnDemand::disarmFailed(*env_.defaults);
  }
  co_await bridge().push();
}

void SystemTunnel::reapplyRoutes() { bridge().reapply(); }

QCoro::Task<std::optional<core::TunnelCounters>> SystemTunnel::counters() {
  co_return co_await bridge().sync();
}

QCoro::Task<bool> SystemTunnel::tryNormal(const QString& locationId) {
  co_return co_await bridge().tryNormal(locationId);
}

QCoro::Task<void> SystemTunnel::remove() {
  QPointer<SystemTunnel> self(this);
  co_await bridge().wipe();
  if (!self) co_return;
  Change arg = [this]() -> QCoro::Task<std::expected<void, QString>> {
    if (const auto config = manager_) {
      if (co_await config->removeFromPreferences()) clearArmed();
    }
    co_return std::expected<void, QString>{};
  };
  (void)co_await queued(std::move(arg));
  if (!self) co_return;
  adopt(nullptr);
}

}  // namespace systemtunnel
