#include "proto/report.h"

namespace proto {

using ipc::json::Omit;

ipc::json::Value ToJSON(const Report& r) {
  return ipc::json::Writer{}
      .Text("machineId", r.machine_id)
      .Text("kind", r.kind)
      .Text("protocol", r.protocol)
      .Text("transport", r.transport, Omit::kEmpty)
      .Text("outcome", r.outcome)
      .Time("at", r.at.UTC())
      .Text("countryCode", r.country_code)
      .Text("network", r.network, Omit::kEmpty)
      .Bool("auto", r.automatic, Omit::kEmpty)
      .Take();
}

base::Result<void> FromJSON(const ipc::json::Value& v, Report& r) {
  if (auto ok = ipc::json::NeedObject(v); !ok) return ok;
  return ipc::json::Reader(v)
      .Text("machineId", r.machine_id)
      .Text("kind", r.kind)
      .Text("protocol", r.protocol)
      .Text("transport", r.transport)
      .Text("outcome", r.outcome)
      .Time("at", r.at)
      .Text("countryCode", r.country_code)
      .Text("network", r.network)
      .Bool("auto", r.automatic)
      .Finish();
}

}  // namespace proto
