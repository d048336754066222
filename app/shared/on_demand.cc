#include "shared/on_demand.h"

#include "core/keys.h"

namespace shared {

bool OnDemand::on(const core::Defaults& defaults) { return defaults.value(core::keys::onDemandOn); }

bool OnDemand::armed(const core::Defaults& defaults) {
  return defaults.value(core::keys::onDemandArmed);
}

void OnDemand::clear(core::Defaults& defaults) {
  defaults.remove(core::keys::onDemandHold);
  defaults.remove(core::keys::onDemandFailures);
  defaults.remove(core::keys::onDemandFailedAt);
}

void OnDemand::disarmFailed(core::Defaults& defaults) {
  const QString hold = defaults.get(core::keys::onDemandHold).value_or(QStringLiteral("USER"));
  defaults.set(core::keys::onDemandArmed, true);
  defaults.set(core::keys::onDemandHold, hold);
}

QCoro::Task<> OnDemand::arm(OnDemandConfig& config, std::function<void(OnDemandConfig&)> change,
                            core::Defaults& defaults) {
  defaults.set(core::keys::onDemandArmed, true);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) (void)co_await config.loadFromPreferences();
    config.setOnDemandRules(QList<OnDemandRule>{OnDemandRule{}});
    config.setOnDemandEnabled(true);
    if (change) change(config);
    if (co_await config.saveToPreferences()) {
      (void)co_await config.loadFromPreferences();
      co_return;
    }
  }
  (void)co_await config.loadFromPreferences();
  defaults.remove(core::keys::onDemandArmed);
}

const QVariantMap& OnDemand::source() {
  static const QVariantMap options{{QStringLiteral("source"), QStringLiteral("user")}};
  return options;
}

}  // namespace shared
