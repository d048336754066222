/*
 * Checks a list of direct routes, reduces its texts to a short sorted list of prefixes, and
 * converts the record to and from JSON. Prefixes drops overlaps and joins neighbours in one pass
 * over the sorted entries, so the result covers the same addresses as the entries it accepted.
 */
#include "proto/direct_routes.h"

#include <algorithm>

namespace proto {

bool ValidDirectRoutes(const DirectRoutes& r) {
  return r.country_code == "IR" && r.version > 0 && r.ipv4.size() <= 4000 && r.ipv6.size() <= 1000;
}

std::vector<base::Prefix> Prefixes(const DirectRoutes& r) {
  // Anything shorter would send a large share of the address space around the tunnel.
  constexpr int kShortest = 8;
  std::vector<base::Prefix> entries;
  entries.reserve(r.ipv4.size() + r.ipv6.size());
  for (const auto* list : {&r.ipv4, &r.ipv6}) {
    for (const auto& text : *list) {
      auto p = base::Prefix::Parse(text);
      if (p && p->bits >= kShortest) entries.push_back(p->Masked());
    }
  }
  std::ranges::sort(entries);

  std::vector<base::Prefix> out;
  for (const auto& p : entries) {
    // Sorted input: a prefix overlapping any kept one overlaps the last kept one.
    if (!out.empty() && out.back().Overlaps(p)) continue;
    out.push_back(p);
    while (out.size() >= 2) {
      const base::Prefix& a = out[out.size() - 2];
      const base::Prefix& b = out.back();
      // Stopping at kShortest keeps two adjacent /8 entries from becoming a /7.
      if (a.bits != b.bits || a.bits <= kShortest || a.addr.Is4() != b.addr.Is4()) break;
      const base::Prefix parent{a.addr.Masked(a.bits - 1), a.bits - 1};
      if (parent.addr != a.addr || !parent.Contains(b.addr)) break;
      out.pop_back();
      out.back() = parent;
    }
  }
  return out;
}

json::Value ToJSON(const DirectRoutes& r) {
  return json::Writer{}
      .Int("version", r.version)
      .Text("countryCode", r.country_code)
      .Time("builtAt", r.built_at)
      .TextList("ipv4", r.ipv4)
      .TextList("ipv6", r.ipv6)
      .Take();
}

// Fills the fields only; the limits on them are in ValidDirectRoutes.
base::Result<void> FromJSON(const json::Value& v, DirectRoutes& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Int("version", r.version)
      .Text("countryCode", r.country_code)
      .Time("builtAt", r.built_at)
      .TextList("ipv4", r.ipv4)
      .TextList("ipv6", r.ipv6)
      .Finish();
}

}  // namespace proto
