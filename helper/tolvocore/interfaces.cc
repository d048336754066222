/*
 * Answers questions about the tunnel interface and the routes around it, and ties sockets to the
 * physical interface. The tunnel's name is the one piece of changing state, a process-wide value
 * under its own mutex. Functions that take a route table read links and routes from it and pass
 * them to helpers that work on plain lists and touch no system state. Binding a socket chains
 * these: read the name, find the physical index, set the socket option. With an empty name there
 * is no tunnel to leave out of the search.
 */
#include "tolvocore/interfaces.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace tolvocore {
namespace {

struct Shared {
  std::mutex mu;  // guards name
  std::string name;
};

Shared& Tun() {
  // Built on first use, which the language makes thread-safe, so it does not depend on the order
  // of static initialisation.
  static Shared shared;
  return shared;
}

// 128.0.0.0/1: with 0.0.0.0/1 it carries all IPv4 traffic into the tunnel while the default
// route stays in place.
const base::Prefix kUpperHalf{base::Addr::V4({128, 0, 0, 0}), 1};

base::Result<void> Bind(std::string_view network, int fd, int index) {
#if defined(__APPLE__)
  const bool v6 = network == "tcp6" || network == "udp6";
  // The option belongs to one IP family, so the level must match; a plain "tcp" or "udp" counts as
  // IPv4.
  const int level = v6 ? IPPROTO_IPV6 : IPPROTO_IP;
  const int option = v6 ? IPV6_BOUND_IF : IP_BOUND_IF;
  const std::uint32_t value = static_cast<std::uint32_t>(index);
  if (::setsockopt(fd, level, option, &value, sizeof(value)) != 0) {
    return base::Fail(std::strerror(errno));
  }
  return {};
#else
  // One option for every family here. By index where the kernel knows how; by name before.
  (void)network;
  const int value = index;
  if (::setsockopt(fd, SOL_SOCKET, SO_BINDTOIFINDEX, &value, sizeof(value)) == 0) return {};
  // ENOPROTOOPT means the kernel does not know the option, and only then is the name tried.
  // Another error is final.
  if (errno != ENOPROTOOPT) return base::Fail(std::strerror(errno));
  char name[IF_NAMESIZE] = {};
  if (::if_indextoname(static_cast<unsigned>(index), name) == nullptr) {
    return base::Fail(std::strerror(errno));
  }
  if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name, std::strlen(name)) != 0) {
    return base::Fail(std::strerror(errno));
  }
  return {};
#endif
}

}  // namespace

std::string TunName() {
  std::lock_guard lock(Tun().mu);
  return Tun().name;
}

void SetTunName(std::string name) {
  std::lock_guard lock(Tun().mu);
  Tun().name = std::move(name);
}

std::string FirstFreeUtun(const std::vector<std::string>& names) {
  // With utun20 and utun22 taken the answer is utun21; a utun5 in the list changes nothing. The
  // list is finite, so the count ends.
  const std::set<std::string> taken(names.begin(), names.end());
  for (int n = kFirstUtun;; ++n) {
    std::string name = "utun" + std::to_string(n);
    if (!taken.contains(name)) return name;
  }
}

std::string FreeUtun(sys::RouteTable& table) {
  std::vector<std::string> names;
  if (auto links = table.Links()) {
    for (const auto& link : *links) names.push_back(link.name);
  }
  return FirstFreeUtun(names);
}

bool HasRoute(const std::vector<sys::Route>& routes, int index, const base::Prefix& prefix) {
  return std::ranges::any_of(routes, [&](const sys::Route& r) {
    return r.index == index && r.dst.addr.Is4() && r.dst.bits == prefix.bits &&
           r.dst.addr == prefix.addr;
  });
}

bool AdapterUp(sys::RouteTable& table) {
  // Copied once, so the whole check speaks of one name even if SetTunName() runs meanwhile.
  const std::string name = TunName();
  if (name.empty()) return false;
  const auto links = table.Links();
  if (!links) return false;
  const sys::Link* link = sys::FindLink(*links, name);
  if (link == nullptr || !link->up) return false;
  const auto routes = table.Routes(sys::Family::kV4);
  return routes && HasRoute(*routes, link->index, kUpperHalf);
}

int PhysicalIndex(const std::vector<sys::Link>& links, const std::vector<sys::Route>& v4,
                  const std::string& tun) {
  // A tunnel name that matches no link excludes nothing.
  const sys::Link* tunnel = tun.empty() ? nullptr : sys::FindLink(links, tun);
  // The first route to pass each test wins. If the tunnel's default route comes first and one
  // through interface 2 follows, the first is skipped and 2 is returned.
  for (const sys::Route* r : sys::ByPreference(v4)) {
    if (tunnel != nullptr && r->index == tunnel->index) continue;
    if (!r->IsDefault() || !r->dst.addr.Is4() || r->type != sys::RouteType::kUnicast) continue;
    if (r->link_down || !r->gateway.Valid()) continue;
    const sys::Link* link = sys::FindLink(links, r->index);
    if (link == nullptr || !link->up || link->loopback) continue;
    return r->index;
  }
  // Interface indexes start at 1, so 0 is free to mean none.
  return 0;
}

int PhysicalInterface(sys::RouteTable& table) {
  const auto links = table.Links();
  const auto routes = table.Routes(sys::Family::kV4);
  if (!links || !routes) return 0;
  return PhysicalIndex(*links, *routes, TunName());
}

base::Result<void> OutsideTunnel(sys::RouteTable& table, std::string_view network,
                                 std::string_view /*address*/, int fd) {
  const int index = PhysicalInterface(table);
  if (index == 0) return {};
  return Bind(network, fd, index);
}

}  // namespace tolvocore
