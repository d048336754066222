#include "core/plan.h"

#include <QHashFunctions>

namespace core {
namespace {

// Each record's members in field order, read and written alike.

template <typename Object, typename Record>
void nameFields(Object& o, Record& name) {
  o.field("en", name.en).field("fa", name.fa);
}

template <typename Object, typename Record>
void planFields(Object& o, Record& p) {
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

}  // namespace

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

void readJSON(json::Object& o, LocalizedName& n) { nameFields(o, n); }
void writeJSON(json::ObjectWriter& o, const LocalizedName& n) { nameFields(o, n); }
void readJSON(json::Object& o, Plan& p) { planFields(o, p); }
void writeJSON(json::ObjectWriter& o, const Plan& p) { planFields(o, p); }
void readJSON(json::Object& o, PlanList& l) { o.field("results", l.results); }
void writeJSON(json::ObjectWriter& o, const PlanList& l) { o.field("results", l.results); }

}  // namespace core
