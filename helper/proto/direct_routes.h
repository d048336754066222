// The direct-route list: prefixes of one country reached outside the tunnel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "ipc/json.h"
#include "ipc/time.h"

namespace proto {

struct DirectRoutes {
  std::int64_t version = 0;
  std::string country_code;
  ipc::Time built_at;
  std::vector<std::string> ipv4;
  std::vector<std::string> ipv6;

  bool operator==(const DirectRoutes&) const = default;
};

// Country "IR", version above 0, at most 4,000 IPv4 and 1,000 IPv6 entries.
bool ValidDirectRoutes(const DirectRoutes& r);

ipc::json::Value ToJSON(const DirectRoutes& r);
base::Result<void> FromJSON(const ipc::json::Value& v, DirectRoutes& r);

}  // namespace proto
