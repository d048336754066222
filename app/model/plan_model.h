// What the plan and usage dashboard reads of the application model and the one request it
// makes itself.
#pragma once

#include <expected>
#include <functional>
#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "api/api.h"
#include "core/entitlement.h"
#include "core/usage_report.h"
#include "model/values.h"

namespace model {

// AppModel implements it. Everything runs on the UI thread, and the model outlives every
// screen that holds it.
class PlanModel {
 public:
  using UsageOutcome = std::expected<core::UsageReport, api::APIError>;

  virtual ~PlanModel() = default;

  // ---- Reads ----
  [[nodiscard]] virtual const std::optional<core::Entitlement>& entitlement() const = 0;
  // The kind new connections use, "normal" or "stealth".
  [[nodiscard]] virtual QString effectiveKind() const = 0;
  // Whether stealth servers are chosen.
  [[nodiscard]] virtual bool stealthSetting() const = 0;
  [[nodiscard]] virtual const QList<Route>& path() const = 0;
  // This installation's device id at the service; none before registration.
  [[nodiscard]] virtual const std::optional<QString>& deviceID() const = 0;
  // The model's clock.
  [[nodiscard]] virtual QDateTime now() const = 0;

  // ---- Actions ----
  // Fetches the entitlement unless it is fresh; `force` skips that limit. Never fails.
  virtual QCoro::Task<> refreshEntitlement(bool force) = 0;
  // The account's usage by day and by device, as far back as the service keeps it.
  virtual QCoro::Task<UsageOutcome> usage() = 0;
  virtual void setPath(QList<Route> value) = 0;
  // Starts `work` on the next turn of the event loop.
  virtual void later(std::function<QCoro::Task<>()> work) = 0;

 protected:
  PlanModel() = default;
  PlanModel(const PlanModel&) = default;
  PlanModel& operator=(const PlanModel&) = default;
};

}  // namespace model
