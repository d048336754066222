// The routing table seam: interfaces, routes of one family, route writes and change events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "base/ip.h"

namespace sys {

enum class Family : std::uint8_t { kV4, kV6 };

// One network interface as the routing code needs it.
struct Link {
  int index = 0;
  std::string name;
  bool up = false;  // administratively up
  bool loopback = false;
  bool point_to_point = false;

  bool operator==(const Link&) const = default;
};

inline constexpr std::uint32_t kMainTable = 254;
inline constexpr std::uint32_t kLocalTable = 255;

enum class RouteType : std::uint8_t {
  kUnicast,  // an ordinary route that forwards
  kLocal,    // an address of this machine
  kOther,    // every kind that does not forward: reject, blackhole, broadcast, multicast...
};

// One route. `dst` is masked; a default route has the unspecified address and length 0.
struct Route {
  base::Prefix dst;
  base::Addr gateway;  // invalid when the route has none (directly on the link)
  int index = 0;       // the outgoing interface, 0 when none
  std::uint32_t table = kMainTable;
  std::uint8_t protocol = 0;  // who wrote the route; values from 5 up are free for daemons
  RouteType type = RouteType::kUnicast;
  std::uint32_t metric = 0;
  bool link_down = false;  // the kernel keeps the route but its link has no carrier

  [[nodiscard]] Family family() const { return dst.addr.Is6() ? Family::kV6 : Family::kV4; }
  [[nodiscard]] bool IsDefault() const { return dst.Valid() && dst.bits == 0; }
  bool operator==(const Route&) const = default;
};

// A subscription to routing changes (routes, addresses and interfaces of both families).
class RouteEvents {
 public:
  virtual ~RouteEvents() = default;
  // Blocks until the system reports a change (true) or until Close or a read error (false).
  virtual bool Next() = 0;
  // Makes a waiting and every later Next return false; safe from any thread.
  virtual void Close() = 0;
};

// Safe to use from several threads at once.
class RouteTable {
 public:
  virtual ~RouteTable() = default;
  virtual base::Result<std::vector<Link>> Links() = 0;
  // Every route of the family in every table, in the system's order.
  virtual base::Result<std::vector<Route>> Routes(Family family) = 0;
  // The system's error, if any: "file exists" when the route is there already, "no such
  // process" when a route to delete is not.
  virtual std::error_code Add(const Route& route) = 0;
  virtual std::error_code Delete(const Route& route) = 0;
  // Null when the subscription cannot be made.
  virtual std::unique_ptr<RouteEvents> Watch() = 0;
};

// "10.1.0.0/16 via 192.168.1.1 dev 2 proto 211": the fields that are set, for logs and tests.
std::string Describe(const Route& route);

// Choice helpers shared by the modules that read the table.
const Link* FindLink(const std::vector<Link>& links, int index);
const Link* FindLink(const std::vector<Link>& links, const std::string& name);

// The routes in the order the system prefers them for forwarding: the main table before the
// others (policy tables, then the local table), and within each the lowest metric first;
// routes that tie keep their order.
std::vector<const Route*> ByPreference(const std::vector<Route>& routes);

}  // namespace sys
