// The engine adapter's answers about interfaces: the free utun name, whether the tunnel
// interface is up with its routes, the physical interface, and sockets bound to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/ip.h"
#include "sys/route_table.h"

namespace tolvocore {

// The name of the current tunnel interface, empty when there is none. Read and replaced from
// any thread, as one value.
std::string TunName();
void SetTunName(std::string name);

// Tunnel interfaces are numbered from here up, never below.
inline constexpr int kFirstUtun = 20;

// The first name "utun<N>", N counting up from 20, that is not among `names`.
std::string FirstFreeUtun(const std::vector<std::string>& names);
// The same over the system's interfaces; when they cannot be listed, "utun20".
std::string FreeUtun(sys::RouteTable& table);

// Whether `routes` holds a route to exactly the IPv4 prefix `prefix` through interface
// `index`.
bool HasRoute(const std::vector<sys::Route>& routes, int index, const base::Prefix& prefix);
// Whether the interface named TunName() exists, is up and carries the route 128.0.0.0/1; false
// when the table cannot be read.
bool AdapterUp(sys::RouteTable& table);

// The interface of the IPv4 default route the system prefers (main table first, lowest
// metric) among those with a gateway that do not go through interface `tun` and whose
// interface is up and not loopback; 0 when there is none.
int PhysicalIndex(const std::vector<sys::Link>& links, const std::vector<sys::Route>& v4,
                  const std::string& tun);
// The same over the system's table, leaving out the interface named TunName(); 0 when the
// table cannot be read.
int PhysicalInterface(sys::RouteTable& table);

// Binds socket `fd` to the physical interface, so that its traffic leaves outside the tunnel
// whatever the routes say; with no physical interface the socket stays as it is. `network`
// ("tcp", "udp6", ...) and `address` say what the socket is for, as a dialer's hook gets them.
base::Result<void> OutsideTunnel(sys::RouteTable& table, std::string_view network,
                                 std::string_view address, int fd);

}  // namespace tolvocore
