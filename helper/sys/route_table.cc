/*
 * Renders a route as text, looks up interfaces, and sorts routes for forwarding. FindLink and
 * ByPreference hand back pointers into the caller's vector, which must outlive them and not
 * reallocate meanwhile.
 */
#include "sys/route_table.h"

#include <algorithm>
#include <utility>

namespace sys {

std::string Describe(const Route& route) {
  std::string out = route.dst.String();
  if (route.gateway.Valid()) out += " via " + route.gateway.String();
  if (route.index != 0) out += " dev " + std::to_string(route.index);
  if (route.table != kMainTable) out += " table " + std::to_string(route.table);
  if (route.protocol != 0) out += " proto " + std::to_string(route.protocol);
  if (route.metric != 0) out += " metric " + std::to_string(route.metric);
  if (route.type == RouteType::kLocal) out += " local";
  if (route.type == RouteType::kOther) out += " other";
  if (route.link_down) out += " linkdown";
  return out;
}

const Link* FindLink(const std::vector<Link>& links, int index) {
  const auto it = std::ranges::find(links, index, &Link::index);
  return it == links.end() ? nullptr : &*it;
}

const Link* FindLink(const std::vector<Link>& links, const std::string& name) {
  const auto it = std::ranges::find(links, name, &Link::name);
  return it == links.end() ? nullptr : &*it;
}

std::vector<const Route*> ByPreference(const std::vector<Route>& routes) {
  std::vector<const Route*> out;
  out.reserve(routes.size());
  for (const auto& r : routes) out.push_back(&r);
  const auto rank = [](const Route* r) {
    // Table outranks metric, because pairs compare their first member first: a main-table route
    // with metric 600 ranks {0, 600} and precedes one in table 100 with metric 0, {1, 0}. Table
    // 255 ranks 2 and comes last.
    const int table = r->table == kMainTable ? 0 : r->table == kLocalTable ? 2 : 1;
    return std::pair{table, r->metric};
  };
  std::ranges::stable_sort(out, {}, rank);
  return out;
}

}  // namespace sys
