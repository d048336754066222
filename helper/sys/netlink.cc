/*
 * Talks rtnetlink to the kernel: requests are built as byte buffers, sent over a socket, and the
 * answers decoded into Link and Route values. The inner namespace only encodes and decodes, Socket
 * moves the bytes, and the Netlink methods at the end join the two. Each read or write opens a
 * socket of its own and accepts only answers that carry its sequence number and port. Watch
 * instead joins multicast groups, and its Next tells that something changed, not what, so the
 * tables must be read again.
 */
#include "sys/netlink.h"

#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>

#include "sys/conn.h"

namespace sys {
namespace netlink {
namespace {

constexpr std::size_t kHeader = NLMSG_HDRLEN;
// Rounds up to netlink's 4-byte boundary: 5 becomes 8, and 8 stays 8.
constexpr std::size_t Align(std::size_t n) {
  return (n + NLMSG_ALIGNTO - 1) & ~std::size_t{NLMSG_ALIGNTO - 1};
}

// Plain structures are copied out of (and into) byte buffers, which need not be aligned.
template <typename T>
T Read(std::span<const std::uint8_t> bytes) {
  T v{};
  // Copies sizeof(T) bytes whatever the span holds, so callers check the size first.
  std::memcpy(&v, bytes.data(), sizeof(T));
  return v;
}

// Assembles one message in wire order: header, fixed structure, then attributes. Done moves the
// buffer out, so a builder serves for one message.
class Builder {
 public:
  Builder(std::uint16_t type, std::uint16_t flags, std::uint32_t seq) {
    nlmsghdr h{};
    h.nlmsg_type = type;
    h.nlmsg_flags = flags;
    h.nlmsg_seq = seq;
    Put(&h, sizeof(h));
  }

  template <typename T>
  void Struct(const T& v) {
    Put(&v, sizeof(v));
  }

  void Attr(std::uint16_t type, const void* data, std::size_t size) {
    rtattr a{};
    a.rta_type = type;
    // The length covers the 4-byte attribute header and the value but not the padding: a 32-bit
    // value gives 8, and an 18-byte value gives 22 and takes up 24.
    a.rta_len = static_cast<std::uint16_t>(RTA_LENGTH(size));
    Put(&a, sizeof(a));
    Put(data, size);
  }

  void U32(std::uint16_t type, std::uint32_t v) { Attr(type, &v, sizeof(v)); }

  std::vector<std::uint8_t> Done() {
    const auto len = static_cast<std::uint32_t>(bytes_.size());
    // The header went in with length 0 because the total is known only now.
    std::memcpy(bytes_.data() + offsetof(nlmsghdr, nlmsg_len), &len, sizeof(len));
    return std::move(bytes_);
  }

 private:
  void Put(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    // Zero padding after each piece keeps the next one aligned, as netlink requires.
    bytes_.resize(Align(bytes_.size()), 0);
  }

  std::vector<std::uint8_t> bytes_;
};

int AddressFamily(const base::Addr& a) { return a.Is6() ? AF_INET6 : AF_INET; }
std::size_t AddressSize(const base::Addr& a) { return a.Is6() ? 16 : 4; }

// The size must fit the family exactly, so a cut or oversized address gives nothing instead of a
// wrong address.
std::optional<base::Addr> AddressOf(int family, std::span<const std::uint8_t> bytes) {
  if (family == AF_INET && bytes.size() == 4) {
    std::array<std::uint8_t, 4> b{};
    std::ranges::copy(bytes, b.begin());
    return base::Addr::V4(b);
  }
  if (family == AF_INET6 && bytes.size() == 16) {
    std::array<std::uint8_t, 16> b{};
    std::ranges::copy(bytes, b.begin());
    return base::Addr::V6(b);
  }
  return std::nullopt;
}

// Calls `fn(type, value)` for each attribute; false when one does not fit in `bytes`.
bool ForEachAttr(std::span<const std::uint8_t> bytes,
                 const std::function<bool(std::uint16_t, std::span<const std::uint8_t>)>& fn) {
  // Fewer than four bytes left cannot hold an attribute header and are ignored.
  while (bytes.size() >= sizeof(rtattr)) {
    const auto a = Read<rtattr>(bytes);
    // A length of 0 would keep the loop in place, and one of 1 to 3 would make the value's size
    // wrap below zero.
    if (a.rta_len < sizeof(rtattr) || a.rta_len > bytes.size()) return false;
    // The two top bits flag nesting and byte order; the rest is the attribute's type.
    if (!fn(a.rta_type & NLA_TYPE_MASK, bytes.subspan(RTA_LENGTH(0), a.rta_len - RTA_LENGTH(0))))
      return false;
    // The last attribute may come without its padding: with 6 bytes left and a length of 6,
    // rounding gives 8, and the minimum keeps the step inside the span.
    bytes = bytes.subspan(std::min<std::size_t>(RTA_ALIGN(a.rta_len), bytes.size()));
  }
  return true;
}

std::optional<std::uint32_t> U32(std::span<const std::uint8_t> v) {
  if (v.size() != sizeof(std::uint32_t)) return std::nullopt;
  return Read<std::uint32_t>(v);
}

// A gateway given as RTA_VIA: an address family, then the address.
std::optional<base::Addr> Via(std::span<const std::uint8_t> v) {
  if (v.size() < sizeof(rtvia)) return std::nullopt;
  return AddressOf(Read<rtvia>(v).rtvia_family, v.subspan(sizeof(rtvia)));
}

// Reads the gateway attributes of a route or of one next hop into `r`.
bool NextHopAttr(int family, std::uint16_t type, std::span<const std::uint8_t> v, Route& r) {
  if (type == RTA_GATEWAY) {
    const auto a = AddressOf(family, v);
    // A malformed gateway fails the whole decode; otherwise the route would look as if it had
    // none. Attributes of other types pass unread.
    if (!a) return false;
    r.gateway = *a;
  } else if (type == RTA_VIA) {
    const auto a = Via(v);
    if (!a) return false;
    r.gateway = *a;
  }
  return true;
}

// The first next hop of an RTA_MULTIPATH list.
bool FirstHop(int family, std::span<const std::uint8_t> v, Route& r) {
  if (v.size() < sizeof(rtnexthop)) return false;
  const auto hop = Read<rtnexthop>(v);
  // The hop's length covers its own header and the attributes nested behind it, so it is checked
  // against both ends before it is used to cut the span.
  if (hop.rtnh_len < sizeof(rtnexthop) || hop.rtnh_len > v.size()) return false;
  r.index = hop.rtnh_ifindex;
  // Only ever set, so a flag already taken from the route itself is kept.
  if ((hop.rtnh_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)) != 0) r.link_down = true;
  return ForEachAttr(v.subspan(RTNH_LENGTH(0), hop.rtnh_len - RTNH_LENGTH(0)),
                     [&](std::uint16_t type, std::span<const std::uint8_t> a) {
                       return NextHopAttr(family, type, a, r);
                     });
}

}  // namespace

// The payloads are views into `datagram` and last only as long as its bytes. A message with an
// impossible length ends the split, and those before it are still returned.
std::vector<Message> Split(std::span<const std::uint8_t> datagram) {
  std::vector<Message> out;
  while (datagram.size() >= kHeader) {
    const auto h = Read<nlmsghdr>(datagram);
    if (h.nlmsg_len < kHeader || h.nlmsg_len > datagram.size()) break;
    out.push_back({.type = h.nlmsg_type,
                   .flags = h.nlmsg_flags,
                   .seq = h.nlmsg_seq,
                   .port = h.nlmsg_pid,
                   .payload = datagram.subspan(kHeader, h.nlmsg_len - kHeader)});
    datagram = datagram.subspan(std::min<std::size_t>(Align(h.nlmsg_len), datagram.size()));
  }
  return out;
}

std::vector<std::uint8_t> RouteRequest(bool add, const Route& route, std::uint32_t seq) {
  // Create with exclusive makes the kernel refuse an add whose route exists already, instead of
  // replacing it. The acknowledgement is what Socket::Ask waits for.
  const auto flags =
      static_cast<std::uint16_t>(NLM_F_REQUEST | NLM_F_ACK | (add ? NLM_F_CREATE | NLM_F_EXCL : 0));
  Builder b(add ? RTM_NEWROUTE : RTM_DELROUTE, flags, seq);
  const auto& dst = route.dst.addr;
  rtmsg r{};
  r.rtm_family = static_cast<std::uint8_t>(AddressFamily(dst));
  r.rtm_dst_len = static_cast<std::uint8_t>(std::max(route.dst.bits, 0));
  // The header has one byte for the table. Table 254 fits, while 1000 goes out as unspecified here
  // and is carried by the RTA_TABLE attribute below.
  r.rtm_table = static_cast<std::uint8_t>(route.table < 256 ? route.table : RT_TABLE_UNSPEC);
  r.rtm_protocol = route.protocol;
  // On a delete, "nowhere" matches a route of any scope.
  r.rtm_scope = !add ? RT_SCOPE_NOWHERE : route.gateway.Valid() ? RT_SCOPE_UNIVERSE : RT_SCOPE_LINK;
  r.rtm_type = route.type == RouteType::kUnicast ? RTN_UNICAST
               : route.type == RouteType::kLocal ? RTN_LOCAL
                                                 : RTN_UNSPEC;
  b.Struct(r);
  b.U32(RTA_TABLE, route.table);
  // A default route has prefix length 0 and carries no destination attribute; DecodeRoute reads
  // that same form back.
  if (route.dst.bits > 0) b.Attr(RTA_DST, dst.Bytes().data(), AddressSize(dst));
  if (route.gateway.Valid()) {
    // RTA_GATEWAY has no family field and is read in the route's family. A gateway of the other
    // family goes in RTA_VIA: an IPv4 route through an IPv6 gateway gets 2 bytes of family and 16
    // of address.
    if (route.gateway.Is6() == dst.Is6()) {
      b.Attr(RTA_GATEWAY, route.gateway.Bytes().data(), AddressSize(route.gateway));
    } else {
      std::vector<std::uint8_t> via(sizeof(rtvia));
      const rtvia head{.rtvia_family =
                           static_cast<__kernel_sa_family_t>(AddressFamily(route.gateway))};
      std::memcpy(via.data(), &head, sizeof(head));
      const auto& g = route.gateway.Bytes();
      via.insert(via.end(), g.begin(), g.begin() + static_cast<long>(AddressSize(route.gateway)));
      b.Attr(RTA_VIA, via.data(), via.size());
    }
  }
  // Index and metric are left out when 0. On a delete the kernel then matches any value.
  if (route.index > 0) b.U32(RTA_OIF, static_cast<std::uint32_t>(route.index));
  if (route.metric > 0) b.U32(RTA_PRIORITY, route.metric);
  return b.Done();
}

std::vector<std::uint8_t> RouteDumpRequest(Family family, std::uint32_t seq) {
  Builder b(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP, seq);
  rtmsg r{};
  r.rtm_family = family == Family::kV6 ? AF_INET6 : AF_INET;
  b.Struct(r);
  return b.Done();
}

std::vector<std::uint8_t> LinkDumpRequest(std::uint32_t seq) {
  Builder b(RTM_GETLINK, NLM_F_REQUEST | NLM_F_DUMP, seq);
  // An all-zero structure names no interface and no family, so the dump lists every link.
  b.Struct(ifinfomsg{});
  return b.Done();
}

std::vector<std::uint8_t> LinkRequest(int index, const LinkChange& change, std::uint32_t seq) {
  // Without the create flag this changes an existing link and fails when the index is unknown.
  Builder b(RTM_NEWLINK, NLM_F_REQUEST | NLM_F_ACK, seq);
  ifinfomsg info{};
  info.ifi_index = index;
  // With `up` unset both fields stay 0, and the kernel leaves the interface flags alone.
  if (change.up) {
    info.ifi_flags = *change.up ? IFF_UP : 0;
    info.ifi_change = IFF_UP;  // only this flag changes
  }
  b.Struct(info);
  if (change.mtu) b.U32(IFLA_MTU, *change.mtu);
  return b.Done();
}

std::vector<std::uint8_t> LinkDeleteRequest(int index, std::uint32_t seq) {
  Builder b(RTM_DELLINK, NLM_F_REQUEST | NLM_F_ACK, seq);
  ifinfomsg info{};
  info.ifi_index = index;
  b.Struct(info);
  return b.Done();
}

std::vector<std::uint8_t> AddressRequest(int index, const base::Prefix& address,
                                         std::uint32_t seq) {
  Builder b(RTM_NEWADDR, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL, seq);
  const auto& a = address.addr;
  ifaddrmsg m{};
  m.ifa_family = static_cast<std::uint8_t>(AddressFamily(a));
  // Clamped before the cast to one byte, where a length of 300 would turn into 44.
  m.ifa_prefixlen = static_cast<std::uint8_t>(std::clamp(address.bits, 0, a.BitLen()));
  // Skips duplicate address detection, so that an IPv6 address is usable at once and not tentative
  // first.
  m.ifa_flags = a.Is6() ? IFA_F_NODAD : 0;
  m.ifa_scope = RT_SCOPE_UNIVERSE;
  m.ifa_index = static_cast<std::uint32_t>(std::max(index, 0));
  b.Struct(m);
  // On a point-to-point link IFA_ADDRESS names the peer. Giving the local address in both
  // attributes sets no separate peer.
  b.Attr(IFA_LOCAL, a.Bytes().data(), AddressSize(a));
  b.Attr(IFA_ADDRESS, a.Bytes().data(), AddressSize(a));
  return b.Done();
}

// Gives nothing both for messages that are not routes and for malformed ones, so a caller cannot
// tell the two apart.
std::optional<Route> DecodeRoute(const Message& m) {
  if (m.type != RTM_NEWROUTE || m.payload.size() < sizeof(rtmsg)) return std::nullopt;
  const auto r = Read<rtmsg>(m.payload);
  const int family = r.rtm_family;
  if (family != AF_INET && family != AF_INET6) return std::nullopt;
  // Cloned entries come from the kernel's route cache and are not routes of the table.
  if ((r.rtm_flags & RTM_F_CLONED) != 0) return std::nullopt;
  const int bits = family == AF_INET6 ? 128 : 32;
  if (r.rtm_dst_len > bits) return std::nullopt;

  Route out;
  // Provisional: this one-byte field cannot hold a table above 255, so RTA_TABLE, when present,
  // overrides it.
  out.table = r.rtm_table;
  out.protocol = r.rtm_protocol;
  out.type = r.rtm_type == RTN_UNICAST ? RouteType::kUnicast
             : r.rtm_type == RTN_LOCAL ? RouteType::kLocal
                                       : RouteType::kOther;
  // The kernel reports the next hop's state in the route's own flags when there is a single hop.
  out.link_down = (r.rtm_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)) != 0;
  std::optional<base::Addr> dst;
  const bool ok = ForEachAttr(
      m.payload.subspan(std::min<std::size_t>(NLMSG_ALIGN(sizeof(rtmsg)), m.payload.size())),
      [&](std::uint16_t type, std::span<const std::uint8_t> v) {
        switch (type) {
          case RTA_DST:
            dst = AddressOf(family, v);
            return dst.has_value();
          case RTA_OIF: {
            const auto i = U32(v);
            // The index is kept as a signed int, so a larger value would come out negative.
            if (!i || *i > static_cast<std::uint32_t>(INT32_MAX)) return false;
            out.index = static_cast<int>(*i);
            return true;
          }
          case RTA_PRIORITY: {
            const auto p = U32(v);
            if (p) out.metric = *p;
            return p.has_value();
          }
          case RTA_TABLE: {
            const auto t = U32(v);
            if (t) out.table = *t;
            return t.has_value();
          }
          case RTA_MULTIPATH:
            // A Route holds one gateway and one interface, so of a multipath route just the first
            // hop is kept.
            return FirstHop(family, v, out);
          default:
            return NextHopAttr(family, type, v, out);
        }
      });
  if (!ok) return std::nullopt;
  if (!dst) {
    if (r.rtm_dst_len != 0) return std::nullopt;
    dst = family == AF_INET6 ? base::Addr::V6({}) : base::Addr::V4({});
  }
  out.dst = base::Prefix{*dst, r.rtm_dst_len}.Masked();
  return out;
}

std::optional<Link> DecodeLink(const Message& m) {
  if (m.type != RTM_NEWLINK || m.payload.size() < sizeof(ifinfomsg)) return std::nullopt;
  const auto info = Read<ifinfomsg>(m.payload);
  if (info.ifi_index <= 0) return std::nullopt;
  Link out{.index = info.ifi_index,
           .up = (info.ifi_flags & IFF_UP) != 0,
           .loopback = (info.ifi_flags & IFF_LOOPBACK) != 0,
           .point_to_point = (info.ifi_flags & IFF_POINTOPOINT) != 0};
  const std::size_t start = NLMSG_ALIGN(sizeof(ifinfomsg));
  const bool ok = ForEachAttr(m.payload.subspan(std::min(start, m.payload.size())),
                              [&](std::uint16_t type, std::span<const std::uint8_t> v) {
                                if (type != IFLA_IFNAME) return true;
                                // Up to the first NUL, which the kernel writes but a short
                                // or hostile message may leave out.
                                const auto end = std::ranges::find(v, std::uint8_t{0});
                                out.name.assign(v.begin(), end);
                                // IFNAMSIZ is 16 and counts the final NUL, so a name has 1 to 15
                                // characters.
                                return !out.name.empty() && out.name.size() < IFNAMSIZ;
                              });
  // A link message without a name attribute passes the loop but is refused here.
  if (!ok || out.name.empty()) return std::nullopt;
  return out;
}

std::optional<int> DecodeError(const Message& m) {
  if (m.type != NLMSG_ERROR || m.payload.size() < sizeof(int)) return std::nullopt;
  const int code = Read<int>(m.payload);
  // The payload starts with 0 for an acknowledgement or a negated error number: -17 becomes 17,
  // EEXIST. The range check comes before the negation, which would overflow for the smallest int.
  if (code > 0 || code < -4095) return EPROTO;  // not an error number the kernel sends
  return -code;
}

}  // namespace netlink

namespace {

using netlink::Message;

// Address changes are included because the kernel adds and removes routes along with addresses.
constexpr int kGroups =
    RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;

std::string Errno(const char* what, int err) {
  return base::Errno(std::string("netlink: ") + what, err).text;
}

// An error number, or a value.
template <typename T>
using ErrnoOr = std::expected<T, int>;

// Never 0, which Send and Ask use for success.
int LastError() { return errno != 0 ? errno : EIO; }

// One rtnetlink socket. Every message it reads must come from the kernel; anything else on
// the socket (another process cannot normally send here) is dropped unread.
class Socket {
 public:
  static ErrnoOr<Socket> Open(std::uint32_t groups) {
    Fd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!fd.Valid()) return std::unexpected(LastError());
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = groups;
    // The port in `local` is still 0, which lets the kernel choose a free one. It is read back
    // below, because answers are recognised by it.
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
      return std::unexpected(LastError());
    }
    socklen_t len = sizeof(local);
    if (::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&local), &len) != 0) {
      return std::unexpected(LastError());
    }
    // The kernel answers at once; a silent socket must not hang the daemon.
    const timeval limit{.tv_sec = 5, .tv_usec = 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return Socket(std::move(fd), local.nl_pid);
  }

  // 0 or the error number.
  int Send(const std::vector<std::uint8_t>& request) {
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t n = ::sendto(fd_.Get(), request.data(), request.size(), 0,
                               reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel));
    if (n < 0) return LastError();
    // A datagram goes out whole or not at all, so a short count is an error and the rest is not
    // sent separately.
    return static_cast<std::size_t>(n) == request.size() ? 0 : EMSGSIZE;
  }

  // One datagram from the kernel, whole: its size is learnt first so that nothing is cut.
  // Valid until the next call.
  ErrnoOr<std::span<const std::uint8_t>> Receive(int flags = 0) {
    for (;;) {
      // Peeking with MSG_TRUNC returns the datagram's full length and leaves it queued for the
      // real read below.
      const ssize_t size = ::recv(fd_.Get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | flags);
      if (size < 0) {
        if (errno == EINTR) continue;
        // A receive that passes the 5-second limit ends here with EAGAIN.
        return std::unexpected(LastError());
      }
      buf_.resize(std::max<std::size_t>(static_cast<std::size_t>(size), 1));
      sockaddr_nl from{};
      iovec iov{buf_.data(), buf_.size()};
      msghdr msg{};
      msg.msg_name = &from;
      msg.msg_namelen = sizeof(from);
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      const ssize_t n = ::recvmsg(fd_.Get(), &msg, flags);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(LastError());
      }
      if ((msg.msg_flags & MSG_TRUNC) != 0) return std::unexpected(EMSGSIZE);
      if (msg.msg_namelen != sizeof(from) || from.nl_family != AF_NETLINK || from.nl_pid != 0) {
        // The time limit holds for each receive call, so it starts anew after a dropped message.
        continue;
      }
      return std::span<const std::uint8_t>(buf_.data(), static_cast<std::size_t>(n));
    }
  }

  // Sends a dump request and hands every answer message to `each`. A dump that the kernel
  // marks as interrupted (the table changed meanwhile) is asked for again, a few times.
  base::Result<void> Dump(const std::function<std::vector<std::uint8_t>(std::uint32_t)>& request,
                          const std::function<void(const Message&)>& each) {
    for (int attempt = 0;; ++attempt) {
      // Each attempt has its own number, so answers to an earlier one are skipped below.
      const std::uint32_t seq = ++seq_;
      if (const int err = Send(request(seq)); err != 0) return base::Fail(Errno("send", err));
      bool interrupted = false;
      // Copies are needed because the next Receive reuses the buffer. They are held back until the
      // attempt is complete, so `each` never sees the entries of an abandoned attempt.
      std::vector<std::vector<std::uint8_t>> kept;  // this attempt's answers, whole messages
      for (bool done = false; !done;) {
        auto got = Receive();
        if (!got) return base::Fail(Errno("receive", got.error()));
        for (const auto& m : netlink::Split(*got)) {
          if (m.seq != seq || m.port != port_) continue;
          if ((m.flags & NLM_F_DUMP_INTR) != 0) interrupted = true;
          if (m.type == NLMSG_DONE) {
            done = true;
            break;
          }
          if (m.type == NLMSG_ERROR) {
            const int err = netlink::DecodeError(m).value_or(EPROTO);
            // A dump ends with NLMSG_DONE, not with a plain acknowledgement, so a code of 0 here
            // is reported as a protocol error.
            return base::Fail(Errno("dump", err == 0 ? EPROTO : err));
          }
          // Split places the payload right behind the header, so stepping back by the header's
          // size gives the start of the whole message, which Split can parse again below.
          const std::uint8_t* start = m.payload.data() - NLMSG_HDRLEN;
          kept.emplace_back(start, m.payload.data() + m.payload.size());
        }
      }
      // Attempts 0, 1 and 2 are repeated when interrupted; the fourth is delivered as it is, even
      // if the table changed during it.
      if (interrupted && attempt < 3) continue;
      for (const auto& bytes : kept) {
        for (const auto& m : netlink::Split(bytes)) each(m);
      }
      return {};
    }
  }

  // Sends a request that asks for an acknowledgement; the error number it carries.
  int Ask(const std::vector<std::uint8_t>& request, std::uint32_t seq) {
    // `seq` must be the number already built into `request`; otherwise its answer is skipped and
    // the call ends with the receive limit.
    if (const int err = Send(request); err != 0) return err;
    for (;;) {
      auto got = Receive();
      if (!got) return got.error();
      for (const auto& m : netlink::Split(*got)) {
        if (m.seq != seq || m.port != port_) continue;
        // An acknowledgement gives an optional that holds 0, which counts as present and is
        // returned as success. Messages of other types are passed over.
        if (auto err = netlink::DecodeError(m)) return *err;
      }
    }
  }

  std::uint32_t NextSeq() { return ++seq_; }
  [[nodiscard]] int Native() const { return fd_.Get(); }

 private:
  Socket(Fd fd, std::uint32_t port) : fd_(std::move(fd)), port_(port) {}

  Fd fd_;
  std::uint32_t port_ = 0;
  std::uint32_t seq_ = 0;
  std::vector<std::uint8_t> buf_;
};

// Next blocks on two descriptors, the netlink socket and an eventfd, so that Close can end it from
// another thread.
class Events final : public RouteEvents {
 public:
  Events(Socket socket, Fd wake) : socket_(std::move(socket)), wake_(std::move(wake)) {}

  bool Next() override {
    for (;;) {
      std::array<pollfd, 2> p{{{socket_.Native(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}}};
      if (::poll(p.data(), p.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // Looked at first, so closing wins over a waiting change. The eventfd is never read and
      // stays readable, so every later Next returns false too.
      if (p[1].revents != 0) return false;
      if (p[0].revents == 0) continue;
      // Receive drops datagrams that are not from the kernel and then looks for another. Without
      // MSG_DONTWAIT it would block there, where Close cannot wake it.
      auto got = socket_.Receive(MSG_DONTWAIT);
      if (got) return true;
      // Lost messages (a full receive queue) still mean that something changed.
      if (got.error() == ENOBUFS) return true;
      // Nothing usable was queued, so it goes back to poll.
      if (got.error() == EAGAIN || got.error() == EWOULDBLOCK) continue;
      return false;
    }
  }

  void Close() override {
    // Cannot fail short of the counter's overflow after 2^64 - 1 closes.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_.Get(), &one, sizeof(one));
  }

 private:
  Socket socket_;
  Fd wake_;
};

// Sends one request that the kernel acknowledges; its error, if any.
std::error_code Ask(const std::function<std::vector<std::uint8_t>(std::uint32_t)>& request) {
  // A fresh socket without groups receives no change notices between the request and its
  // acknowledgement.
  auto socket = Socket::Open(0);
  if (!socket) return {socket.error(), std::generic_category()};
  const std::uint32_t seq = socket->NextSeq();
  // Value 0 makes an error_code that means success. The generic category lets callers compare with
  // std::errc, as in `file_exists` for a route that is already there.
  return {socket->Ask(request(seq), seq), std::generic_category()};
}

std::error_code Write(bool add, const Route& route) {
  return Ask([&](std::uint32_t seq) { return netlink::RouteRequest(add, route, seq); });
}

std::error_code Invalid() { return std::make_error_code(std::errc::invalid_argument); }

}  // namespace

base::Result<std::vector<Link>> Netlink::Links() {
  auto socket = Socket::Open(0);
  if (!socket) return base::Fail(Errno("socket", socket.error()));
  std::vector<Link> out;
  auto done = socket->Dump(netlink::LinkDumpRequest, [&](const Message& m) {
    // Messages that do not decode as a link are left out and do not fail the read.
    if (auto link = netlink::DecodeLink(m)) out.push_back(std::move(*link));
  });
  if (!done) return std::unexpected(done.error());
  return out;
}

base::Result<std::vector<Route>> Netlink::Routes(Family family) {
  auto socket = Socket::Open(0);
  if (!socket) return base::Fail(Errno("socket", socket.error()));
  std::vector<Route> out;
  auto done =
      socket->Dump([family](std::uint32_t seq) { return netlink::RouteDumpRequest(family, seq); },
                   [&](const Message& m) {
                     auto route = netlink::DecodeRoute(m);
                     // The family is checked again on the decoded route, so the result holds to it
                     // whatever the dump contains.
                     if (route && route->family() == family) out.push_back(std::move(*route));
                   });
  if (!done) return std::unexpected(done.error());
  return out;
}

std::error_code Netlink::Add(const Route& route) { return Write(true, route); }

std::error_code Netlink::Delete(const Route& route) { return Write(false, route); }

std::error_code Netlink::SetLink(int index, const LinkChange& change) {
  // Kernel interface indexes start at 1; 0 stands for no interface.
  if (index <= 0) return Invalid();
  // The kernel's own bounds for an interface that carries IPv4.
  if (change.mtu && (*change.mtu < 68 || *change.mtu > 65535)) return Invalid();
  return Ask([&](std::uint32_t seq) { return netlink::LinkRequest(index, change, seq); });
}

std::error_code Netlink::AddAddress(int index, const base::Prefix& address) {
  // Checked here because the encoder would clamp a bad prefix length into range and send it.
  if (index <= 0 || !address.Valid()) return Invalid();
  return Ask([&](std::uint32_t seq) { return netlink::AddressRequest(index, address, seq); });
}

std::error_code Netlink::DeleteLink(int index) {
  if (index <= 0) return Invalid();
  return Ask([&](std::uint32_t seq) { return netlink::LinkDeleteRequest(index, seq); });
}

std::unique_ptr<RouteEvents> Netlink::Watch() {
  // The groups are joined at bind, so changes queue up from here on, even before the first Next.
  // Reading the tables after Watch therefore leaves no gap.
  auto socket = Socket::Open(kGroups);
  if (!socket) return nullptr;
  Fd wake(::eventfd(0, EFD_CLOEXEC));
  if (!wake.Valid()) return nullptr;
  return std::make_unique<Events>(std::move(*socket), std::move(wake));
}

}  // namespace sys
