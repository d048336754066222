#include "shared/start_plan.h"

namespace shared {

QVariantMap StartPlan::options(core::Defaults& defaults) {
  const QString key = QStringLiteral("startPlan");
  const StartPlan plan = defaults.codable<StartPlan>(key).value_or(StartPlan{});
  defaults.remove(key);
  const auto bytes = core::JSONEncoder::api().encode(plan);
  return {{key, bytes.value_or(QByteArray("{\"auto\":false}"))}};
}

void readJSON(core::json::Object& o, StartPlan& p) {
  o.field("auto", p.automatic).field("cut", p.cut);
}

void writeJSON(core::json::ObjectWriter& o, const StartPlan& p) {
  o.field("auto", p.automatic).field("cut", p.cut);
}

}  // namespace shared
