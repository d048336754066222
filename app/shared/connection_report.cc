#include "shared/connection_report.h"

namespace shared {
namespace {

// The members in field order, read and written alike.
template <typename Object, typename Record>
void reportFields(Object& o, Record& r) {
  o.field("machineId", r.machineId)
      .field("kind", r.kind)
      .field("protocol", r.protocol)
      .field("transport", r.transport)
      .field("outcome", r.outcome)
      .field("at", r.at)
      .field("countryCode", r.countryCode)
      .field("network", r.network)
      .field("auto", r.automatic);
}

}  // namespace

void readJSON(core::json::Object& o, ConnectionReport& r) { reportFields(o, r); }
void writeJSON(core::json::ObjectWriter& o, const ConnectionReport& r) { reportFields(o, r); }

}  // namespace shared
