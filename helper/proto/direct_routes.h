// The direct-route list: prefixes of one country reached outside the tunnel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/ip.h"
#include "base/time.h"
#include "json/json.h"

namespace proto {

struct DirectRoutes {
  std::int64_t version = 0;
  std::string country_code;
  base::Time built_at;
  std::vector<std::string> ipv4;
  std::vector<std::string> ipv6;

  bool operator==(const DirectRoutes&) const = default;
};

// Country "IR", version above 0, at most 4,000 IPv4 and 1,000 IPv6 entries.
bool ValidDirectRoutes(const DirectRoutes& r);

// The list as a compact route set: IPv4 entries then IPv6, each masked to its length;
// entries that do not parse or are shorter than /8 dropped; sorted (IPv4 first, then by
// address and length); a prefix inside an earlier one dropped; sibling pairs of /9 or
// longer merged into their parent. Does not check ValidDirectRoutes.
std::vector<base::Prefix> Prefixes(const DirectRoutes& r);

json::Value ToJSON(const DirectRoutes& r);
base::Result<void> FromJSON(const json::Value& v, DirectRoutes& r);

}  // namespace proto
