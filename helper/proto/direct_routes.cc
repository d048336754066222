#include "proto/direct_routes.h"

namespace proto {

bool ValidDirectRoutes(const DirectRoutes& r) {
  return r.country_code == "IR" && r.version > 0 && r.ipv4.size() <= 4000 && r.ipv6.size() <= 1000;
}

ipc::json::Value ToJSON(const DirectRoutes& r) {
  return ipc::json::Writer{}
      .Int("version", r.version)
      .Text("countryCode", r.country_code)
      .Time("builtAt", r.built_at)
      .TextList("ipv4", r.ipv4)
      .TextList("ipv6", r.ipv6)
      .Take();
}

base::Result<void> FromJSON(const ipc::json::Value& v, DirectRoutes& r) {
  if (auto ok = ipc::json::NeedObject(v); !ok) return ok;
  return ipc::json::Reader(v)
      .Int("version", r.version)
      .Text("countryCode", r.country_code)
      .Time("builtAt", r.built_at)
      .TextList("ipv4", r.ipv4)
      .TextList("ipv6", r.ipv6)
      .Finish();
}

}  // namespace proto
