#include "core/plan.h"

#include <QHashFunctions>

namespace core {

QString LocalizedName::displayName(const QString& code) const {
  if (code == u"fa" && fa) return *fa;
  return en;
}

size_t qHash(const LocalizedName& name, size_t seed) noexcept {
  seed = qHashMulti(seed, name.en, name.fa.has_value());
  return name.fa ? qHash(*name.fa, seed) : seed;
}

size_t qHash(const Plan& p, size_t seed) noexcept {
  return qHashMulti(seed, p.id, p.name, p.status, p.deviceLimit, p.fairUseBytes, p.throttleMbps,
                    p.stealthAllowanceBytes, p.deviceChangeLimit, p.deviceChangeWindowDays);
}

std::optional<Plan> PlanList::active() const {
  for (const Plan& plan : results) {
    if (plan.status == u"active") return plan;
  }
  return std::nullopt;
}

void readJSON(json::Object& o, LocalizedName& name) { o.field("en", name.en).field("fa", name.fa); }

void writeJSON(json::ObjectWriter& o, const LocalizedName& name) {
  o.field("en", name.en).field("fa", name.fa);
}

void readJSON(json::Object& o, Plan& p) {
  o.field("id", p.id)
      .field("name", p.name)
      .field("status", p.status)
      .field("deviceLimit", p.deviceLimit)
      .field("fairUseBytes", p.fairUseBytes)
      .field("throttleMbps", p.throttleMbps)
      .field("stealthAllowanceBytes", p.stealthAllowanceBytes)
      .field("deviceChangeLimit", p.deviceChangeLimit)
      .field("deviceChangeWindowDays", p.deviceChangeWindowDays);
}

void writeJSON(json::ObjectWriter& o, const Plan& p) {
  o.field("id", p.id)
      .field("name", p.name)
      .field("status", p.status)
      .field("deviceLimit", p.deviceLimit)
      .field("fairUseBytes", p.fairUseBytes)
      .field("throttleMbps", p.throttleMbps)
      .field("stealthAllowanceBytes", p.stealthAllowanceBytes)
      .field("deviceChangeLimit", p.deviceChangeLimit)
      .field("deviceChangeWindowDays", p.deviceChangeWindowDays);
}

void readJSON(json::Object& o, PlanList& list) { o.field("results", list.results); }

void writeJSON(json::ObjectWriter& o, const PlanList& list) { o.field("results", list.results); }

}  // namespace core
