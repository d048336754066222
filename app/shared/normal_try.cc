#include "shared/normal_try.h"

namespace shared {

void readJSON(core::json::Object& o, NormalTry::Outcome& r) {
  o.field("outcome", r.outcome).field("back", r.back).field("normal", r.normal);
}

void writeJSON(core::json::ObjectWriter& o, const NormalTry::Outcome& r) {
  o.field("outcome", r.outcome).field("back", r.back).field("normal", r.normal);
}

}  // namespace shared
