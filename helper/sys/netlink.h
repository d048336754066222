// The routing table of this platform over rtnetlink, with its message codec, and the few
// interface settings a tunnel needs (MTU, up, addresses, removal).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sys/route_table.h"

namespace sys {

// A change to one interface; a field left empty stays as it is.
struct LinkChange {
  std::optional<std::uint32_t> mtu;
  std::optional<bool> up;

  bool operator==(const LinkChange&) const = default;
};

namespace netlink {

// One message of a netlink datagram; `payload` points into the datagram.
struct Message {
  std::uint16_t type = 0;
  std::uint16_t flags = 0;
  std::uint32_t seq = 0;
  std::uint32_t port = 0;  // the sender's port id as the message states it
  std::span<const std::uint8_t> payload;
};

// The messages of one datagram, up to the first whose length does not fit.
std::vector<Message> Split(std::span<const std::uint8_t> datagram);

// A request that adds `route` (failing with "file exists" when it is there) or deletes it,
// asking for an acknowledgement. A delete names the route by everything it holds.
std::vector<std::uint8_t> RouteRequest(bool add, const Route& route, std::uint32_t seq);
// A dump request for the routes of one family, or for every interface.
std::vector<std::uint8_t> RouteDumpRequest(Family family, std::uint32_t seq);
std::vector<std::uint8_t> LinkDumpRequest(std::uint32_t seq);
// Applies `change` to interface `index`, asking for an acknowledgement.
std::vector<std::uint8_t> LinkRequest(int index, const LinkChange& change, std::uint32_t seq);
std::vector<std::uint8_t> LinkDeleteRequest(int index, std::uint32_t seq);
// Gives interface `index` the address `address` with its prefix length (the kernel adds the
// route to the prefix); an IPv6 address skips duplicate detection, as a tunnel has no
// neighbours to ask.
std::vector<std::uint8_t> AddressRequest(int index, const base::Prefix& address, std::uint32_t seq);

// Null for another kind of message and for a route that is malformed, cached, or of another
// family; a route with several next hops is read as its first.
std::optional<Route> DecodeRoute(const Message& m);
std::optional<Link> DecodeLink(const Message& m);
// The error number an error message carries (0 for an acknowledgement); null for another
// kind of message or one too short to hold it.
std::optional<int> DecodeError(const Message& m);

}  // namespace netlink

// Each call opens a socket of its own, in the network namespace of the calling thread.
class Netlink final : public RouteTable {
 public:
  base::Result<std::vector<Link>> Links() override;
  base::Result<std::vector<Route>> Routes(Family family) override;
  std::error_code Add(const Route& route) override;
  std::error_code Delete(const Route& route) override;
  std::unique_ptr<RouteEvents> Watch() override;

  // Interface settings. Each gives the system's error, or EINVAL for an index that is not
  // positive, an MTU outside 68 to 65535, or an invalid prefix.
  std::error_code SetLink(int index, const LinkChange& change);
  std::error_code AddAddress(int index, const base::Prefix& address);
  std::error_code DeleteLink(int index);
};

}  // namespace sys
