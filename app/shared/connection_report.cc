#include "shared/connection_report.h"

namespace shared {

void readJSON(core::json::Object& o, ConnectionReport& r) {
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

void writeJSON(core::json::ObjectWriter& o, const ConnectionReport& r) {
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

}  // namespace shared
