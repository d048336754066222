#include "shared/on_demand.h"

namespace shared {
namespace {

const QString kOn = QStringLiteral("onDemand.on");
const QString kArmed = QStringLiteral("onDemand.armed");
const QString kHold = QStringLiteral("onDemand.hold");
const QString kFailures = QStringLiteral("onDemand.failures");
const QString kFailedAt = QStringLiteral("onDemand.failedAt");

}  // namespace

bool OnDemand::on(const core::Defaults& defaults) { return defaults.boolean(kOn).value_or(false); }

bool OnDemand::armed(const core::Defaults& defaults) {
  return defaults.boolean(kArmed).value_or(false);
}

void OnDemand::clear(core::Defaults& defaults) {
  defaults.remove(kHold);
  defaults.remove(kFailures);
  defaults.remove(kFailedAt);
}

void OnDemand::disarmFailed(core::Defaults& defaults) {
  const QString hold = defaults.text(kHold).value_or(QStringLiteral("USER"));
  defaults.setBoolean(kArmed, true);
  defaults.setText(kHold, hold);
}

QCoro::Task<> OnDemand::arm(OnDemandConfig& config, std::function<void(OnDemandConfig&)> change,
                            core::Defaults& defaults) {
  defaults.setBoolean(kArmed, true);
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
  defaults.remove(kArmed);
}

const QVariantMap& OnDemand::source() {
  static const QVariantMap options{{QStringLiteral("source"), QStringLiteral("user")}};
  return options;
}

}  // namespace shared
