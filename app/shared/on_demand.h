// Automatic reconnection: the on-demand flags in the shared defaults and the arming of a rule.
#pragma once

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "core/defaults.h"

namespace shared {

// A connect-on-demand rule of a system VPN configuration.
struct OnDemandRule {
  enum class Action { Connect };
  enum class InterfaceMatch { Any, Ethernet, WiFi, Cellular };

  Action action = Action::Connect;
  InterfaceMatch interfaceMatch = InterfaceMatch::Any;

  bool operator==(const OnDemandRule&) const = default;
};

// What arming needs of a system VPN configuration. The system-extension back end
// wraps its configuration object in one of these.
class OnDemandConfig {
 public:
  virtual ~OnDemandConfig() = default;

  virtual void setOnDemandEnabled(bool enabled) = 0;
  virtual void setOnDemandRules(const std::optional<QList<OnDemandRule>>& rules) = 0;
  // From and to the system's preferences; false when the system refused.
  virtual QCoro::Task<bool> loadFromPreferences() = 0;
  virtual QCoro::Task<bool> saveToPreferences() = 0;

 protected:
  OnDemandConfig() = default;
  OnDemandConfig(const OnDemandConfig&) = default;
  OnDemandConfig& operator=(const OnDemandConfig&) = default;
};

// The flags: keys::onDemandOn (the user's setting), onDemandArmed (a rule is armed
// on the system configuration), onDemandHold (why reconnection is held back),
// onDemandFailures and onDemandFailedAt (the tunnel side's failure count and
// time). A missing value, or one of another type, reads as the default.
class OnDemand {
 public:
  OnDemand() = delete;

  static bool on(const core::Defaults& defaults);
  static bool armed(const core::Defaults& defaults);

  // Removes the hold, the failure count and the failure time.
  static void clear(core::Defaults& defaults);

  // The rule could not be removed from the system: it stays in force, so it counts
  // as armed, and reconnection stays held ("USER" when no reason was stored).
  static void disarmFailed(core::Defaults& defaults);

  // Arms a connect rule for any interface on `config`, with the caller's `change`
  // applied before each save; two attempts, reloading before the second. The flag
  // is set at once and removed again only when both saves fail. Never fails.
  static QCoro::Task<> arm(OnDemandConfig& config, std::function<void(OnDemandConfig&)> change,
                           core::Defaults& defaults);

  // The start option that marks a start made by the user: {"source": "user"}.
  static const QVariantMap& source();
};

}  // namespace shared
