// What the settings list, its account header and the sign-out sheet read of the application
// model and the actions they call.
#pragma once

#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/account.h"
#include "core/entitlement.h"
#include "core/plan.h"
#include "model/values.h"

namespace model {

// AppModel implements it; tests pass a fake. Everything runs on the UI thread, and the
// model outlives every screen that holds it.
class SettingsModel {
 public:
  virtual ~SettingsModel() = default;

  // ---- Reads ----
  // The account is offered the automatic server type.
  [[nodiscard]] virtual bool autoOn() const = 0;
  // "auto", "stealth" or "normal".
  [[nodiscard]] virtual ServerType serverType() const = 0;
  [[nodiscard]] virtual bool stealthOn() const = 0;
  [[nodiscard]] virtual bool killSwitch() const = 0;
  [[nodiscard]] virtual bool onDemand() const = 0;
  [[nodiscard]] virtual bool directSites() const = 0;
  // The two-letter country the service sees this computer in; "ZZ" for none.
  [[nodiscard]] virtual const QString& clientCountry() const = 0;
  [[nodiscard]] virtual bool showRecents() const = 0;
  // "auto", "wireguard" or "vless-reality".
  [[nodiscard]] virtual const QString& protocolPref() const = 0;
  // "system", "light" or "dark".
  [[nodiscard]] virtual const QString& theme() const = 0;
  [[nodiscard]] virtual const std::optional<core::Entitlement>& entitlement() const = 0;
  [[nodiscard]] virtual const std::optional<core::PlanList>& plans() const = 0;
  [[nodiscard]] virtual const std::optional<core::User>& user() const = 0;
  // "normal" or "stealth": the kind connections use now.
  [[nodiscard]] virtual QString effectiveKind() const = 0;
  // Whether the settings ask for stealth on the current network.
  [[nodiscard]] virtual bool stealthSetting() const = 0;
  [[nodiscard]] virtual const QList<Route>& path() const = 0;
  // The model's clock.
  [[nodiscard]] virtual QDateTime now() const = 0;

  // ---- Actions ----
  virtual void setStealthOn(bool value) = 0;
  // After a setting change, with the kind in force before it.
  virtual void kindChanged(const QString& from) = 0;
  virtual void setKillSwitch(bool value) = 0;
  virtual void setOnDemand(bool value) = 0;
  virtual void setDirectSites(bool value) = 0;
  virtual void setShowRecents(bool value) = 0;
  // Asks for the server-type screen (true), or withdraws the request.
  virtual void setOpenServerType(bool value) = 0;
  // The settings' route stack; appending a route pushes its screen.
  virtual void setPath(QList<Route> value) = 0;
  // Opens a mail to support that names this device.
  virtual void openSupport() = 0;
  // Removes this device first when `alsoRemove` is set and a device id is known, then
  // signs out; never fails, the service's answers are ignored.
  virtual QCoro::Task<> signOut(bool alsoRemove) = 0;

 protected:
  SettingsModel() = default;
  SettingsModel(const SettingsModel&) = default;
  SettingsModel& operator=(const SettingsModel&) = default;
};

}  // namespace model
