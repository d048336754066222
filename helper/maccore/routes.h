// The daemon's own static routes, which keep chosen destinations outside the tunnel, and the
// follower that reports when a default route they go through has gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "base/ip.h"
#include "base/timers.h"
#include "sys/route_table.h"

namespace maccore {

// The mark every route of ours carries: a routing-protocol number that no other program on
// the machine uses, so that a later process finds (and deletes) what an earlier one left.
inline constexpr std::uint8_t kRouteMark = 211;

// A burst of routing changes leads to one check, this long after the last change.
inline constexpr std::chrono::seconds kSettle{2};

// The default route of one family: its interface, and its gateway (invalid when the route
// has none, as on a point-to-point link).
struct Hop {
  int index = 0;
  base::Addr gateway;

  bool operator==(const Hop&) const = default;
};

struct Hops {
  std::optional<Hop> v4;
  std::optional<Hop> v6;

  bool operator==(const Hops&) const = default;
};

// The default route of each family that our routes go through: the one the system prefers
// (main table first, lowest metric) among the forwarding default routes whose interface is
// up, is not loopback, is not a tunnel of ours (named "utun...") and that have a gateway or
// a point-to-point interface.
Hops ChooseDefaults(const std::vector<sys::Link>& links, const std::vector<sys::Route>& v4,
                    const std::vector<sys::Route>& v6);
// The same over the system's table; a read that fails finds nothing.
Hops Defaults(sys::RouteTable& table);

// Whether the hop's interface is up and a default route through it and its gateway is still
// there, in either family.
bool HopPresent(const std::vector<sys::Link>& links, const std::vector<sys::Route>& v4,
                const std::vector<sys::Route>& v6, const Hop& hop);
bool Present(sys::RouteTable& table, const Hop& hop);

// Our route for `prefix` through the default route of its family; none for an invalid
// prefix, an IPv6 prefix other than a single address, or a family without a default route.
std::optional<sys::Route> RouteFor(const base::Prefix& prefix, const Hops& hops);

// Adds or deletes one route. A route to add that is there already, and one to delete that
// is not, count as done.
std::error_code Write(sys::RouteTable& table, bool add, const sys::Route& route);

// Deletes every route that carries our mark, in both families, whoever wrote it; best effort.
void PurgeRoutes(sys::RouteTable& table);

// Owns the daemon's routes and the follower. Set is safe from any thread, including from
// inside its own change callback.
class Routes {
 public:
  Routes(sys::RouteTable& table, base::Timers& timers) : table_(table), timers_(timers) {}
  // Stops the follower; the routes stay (Set with an empty list removes them).
  ~Routes();
  Routes(const Routes&) = delete;
  Routes& operator=(const Routes&) = delete;

  // Replaces all our routes with routes for `prefixes` and watches the default routes they go
  // through: `on_change` (may be empty) runs, on the timers' thread and under no lock of ours,
  // when one of them has gone. An empty list removes every route of ours and stops watching.
  // Nothing is reported: a route that cannot be written is skipped. Set never waits for a
  // check under way, so the callback it replaces may still run once, concurrently.
  void Set(const std::vector<base::Prefix>& prefixes, std::function<void()> on_change);

 private:
  class Follower;

  sys::RouteTable& table_;
  base::Timers& timers_;
  std::mutex ops_;  // serialises Set; the follower's lock is taken inside it
  std::shared_ptr<Follower> follow_;
};

}  // namespace maccore
