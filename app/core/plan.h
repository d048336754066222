// The service's plans: what each grants, its name in two languages, and the plan in force.
#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/json.h"

namespace core {

// A plan's name in English and, when the service has one, in Persian.
struct LocalizedName {
  QString en;
  std::optional<QString> fa;

  // The name under the interface language `code`: Persian when the language is "fa"
  // and a Persian name was sent (even an empty one), else English.
  [[nodiscard]] QString displayName(const QString& code) const;

  bool operator==(const LocalizedName&) const = default;
};

// One plan with the rights it grants; identified by `id`.
struct Plan {
  QString id;
  LocalizedName name;
  QString status;  // as the service words it; "active" marks the plan in force
  qint64 deviceLimit = 0;
  qint64 fairUseBytes = 0;  // normal data past which the speed drops to throttleMbps
  qint64 throttleMbps = 0;
  qint64 stealthAllowanceBytes = 0;
  qint64 deviceChangeLimit = 0;  // changes allowed within deviceChangeWindowDays
  qint64 deviceChangeWindowDays = 0;

  [[nodiscard]] QString displayName(const QString& code) const { return name.displayName(code); }

  bool operator==(const Plan&) const = default;
};

size_t qHash(const LocalizedName& name, size_t seed = 0) noexcept;
size_t qHash(const Plan& plan, size_t seed = 0) noexcept;

struct PlanList {
  QList<Plan> results;

  // The first plan whose status is exactly "active"; none when no plan is.
  [[nodiscard]] std::optional<Plan> active() const;

  bool operator==(const PlanList&) const = default;
};

void readJSON(json::Object& o, LocalizedName& name);
void writeJSON(json::ObjectWriter& o, const LocalizedName& name);
void readJSON(json::Object& o, Plan& plan);
void writeJSON(json::ObjectWriter& o, const Plan& plan);
void readJSON(json::Object& o, PlanList& list);
void writeJSON(json::ObjectWriter& o, const PlanList& list);

}  // namespace core
