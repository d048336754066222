// The rtnetlink codec: requests we send, and answers decoded with every length checked.
#include "sys/netlink.h"

#include <gtest/gtest.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <cerrno>
#include <cstring>
#include <map>

namespace sys::netlink {
namespace {

// The parse result is dereferenced without a check, so this helper and P below take only literals
// known to be well formed.
base::Addr A(const char* text) { return *base::Addr::Parse(text); }
base::Prefix P(const char* text) { return *base::Prefix::Parse(text); }

// Copies the bytes out instead of casting a pointer, because a byte vector promises no alignment
// for T. The offset is not checked: the caller must know that sizeof(T) bytes lie beyond it, and T
// must be trivially copyable.
template <typename T>
T At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

// Builds messages the way the kernel writes them, and lets a test break them.
class Msg {
 public:
  // The type is only stored here; the header that carries it is written when Bytes() assembles the
  // message.
  explicit Msg(std::uint16_t type) : type_(type) {}

  // Appends the raw memory of a fixed header such as rtmsg or ifinfomsg. It has to be called
  // before Attr, since attributes follow the fixed header on the wire.
  template <typename T>
  Msg& Struct(const T& v) {
    Put(&v, sizeof(v));
    return *this;
  }
  // Writes a four-byte rtattr header and then the value. The header is already aligned, so no
  // padding falls between the two.
  Msg& Attr(std::uint16_t type, std::vector<std::uint8_t> value) {
    rtattr a{};
    a.rta_type = type;
    // The length counts header and value but not the padding after it: a three-byte value gives 7,
    // while Put grows the body by 8.
    a.rta_len = static_cast<std::uint16_t>(RTA_LENGTH(value.size()));
    Put(&a, sizeof(a));
    Put(value.data(), value.size());
    return *this;
  }
  // The value goes out in host byte order, as rtnetlink expects for integers.
  Msg& U32(std::uint16_t type, std::uint32_t v) { return Attr(type, Bytes(&v, sizeof(v))); }
  // The address family decides the attribute's size: 16 bytes for IPv6, 4 for IPv4. The family in
  // the rtmsg is not consulted, which lets a test put a gateway of the wrong size into a message.
  Msg& Addr(std::uint16_t type, const char* text) {
    const auto a = A(text);
    return Attr(type, Bytes(a.Bytes().data(), a.Is6() ? 16 : 4));
  }
  // Appends bytes with no attribute header around them, for truncated or malformed content. They
  // are still padded to a multiple of four.
  Msg& Raw(std::vector<std::uint8_t> bytes) {
    Put(bytes.data(), bytes.size());
    return *this;
  }

  // The whole message, with its length in the header.
  [[nodiscard]] std::vector<std::uint8_t> Bytes() const {
    // The length covers the 16-byte header and the padded body: an rtmsg of 12 bytes and one U32
    // attribute of 8 give 36. As the body is always padded, one message can be appended directly
    // to another.
    nlmsghdr h{};
    h.nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + body_.size());
    h.nlmsg_type = type_;
    // An arbitrary number; no test here reads it back from a built message.
    h.nlmsg_seq = 7;
    std::vector<std::uint8_t> out(NLMSG_HDRLEN, 0);
    std::memcpy(out.data(), &h, sizeof(h));
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

  // Copies the memory of an object into a vector, for values that tests assemble by hand, such as
  // the next hop list. Being static, it needs no message and adds nothing to one.
  static std::vector<std::uint8_t> Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return {b, b + n};
  }

 private:
  // Keeps the rule the rest of the class relies on: after every append the body is a multiple of
  // four bytes long, so the next header or attribute starts where a netlink reader looks for it.
  void Put(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    body_.insert(body_.end(), b, b + n);
    body_.resize(NLMSG_ALIGN(body_.size()), 0);
  }

  std::uint16_t type_;
  // Everything after the nlmsghdr, padding included.
  std::vector<std::uint8_t> body_;
};

// Gives a route header in the main table with protocol RTPROT_BOOT, which is why the wanted routes
// below name that protocol and mostly leave the table out. The length is in bits, and 0 stands for
// a default route.
rtmsg Rt(int family, int dst_len, unsigned flags = 0, int type = RTN_UNICAST) {
  rtmsg r{};
  r.rtm_family = static_cast<std::uint8_t>(family);
  r.rtm_dst_len = static_cast<std::uint8_t>(dst_len);
  r.rtm_table = RT_TABLE_MAIN;
  r.rtm_protocol = RTPROT_BOOT;
  r.rtm_type = static_cast<std::uint8_t>(type);
  r.rtm_flags = flags;
  return r;
}

// Passes the bytes through Split and then DecodeRoute, as a reader of real answers would. It uses
// ADD_FAILURE because the fatal ASSERT macros cannot be used in a function that returns a value;
// the empty result then also fails the caller's comparison.
std::optional<Route> DecodeOne(const std::vector<std::uint8_t>& bytes) {
  const auto messages = Split(bytes);
  if (messages.size() != 1) {
    ADD_FAILURE() << "expected one message, got " << messages.size();
    return std::nullopt;
  }
  return DecodeRoute(messages[0]);
}

// Checks the raw header fields first and then decodes the whole request, so a field written in the
// wrong place shows up even if the encoder and decoder agree on it. One case pairs an IPv4
// destination with an IPv6 gateway, whose size does not follow from the route's family.
TEST(NetlinkRequest, AddsDecodeToTheRouteTheyCarry) {
  const Route cases[] = {
      {.dst = P("10.77.0.0/16"), .gateway = A("192.168.1.1"), .index = 3, .protocol = 211},
      {.dst = P("2001:db8::5/128"), .gateway = A("fe80::1"), .index = 4, .protocol = 211},
      {.dst = P("203.0.113.9/32"), .index = 5, .protocol = 211},  // on-link, no gateway
      {.dst = P("198.51.100.0/24"), .gateway = A("fe80::9"), .index = 6, .protocol = 211},
      {.dst = P("10.0.0.0/8"),
       .gateway = A("10.1.1.1"),
       .index = 7,
       .table = 1000,
       .protocol = 211,
       .metric = 50},
  };
  for (const auto& route : cases) {
    SCOPED_TRACE(Describe(route));
    const auto bytes = RouteRequest(true, route, 42);
    const auto h = At<nlmsghdr>(bytes, 0);
    EXPECT_EQ(h.nlmsg_len, bytes.size());
    EXPECT_EQ(h.nlmsg_type, RTM_NEWROUTE);
    // With NLM_F_EXCL the kernel answers EEXIST when the route is already there instead of
    // replacing it.
    EXPECT_EQ(h.nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL);
    EXPECT_EQ(h.nlmsg_seq, 42u);
    const auto r = At<rtmsg>(bytes, NLMSG_HDRLEN);
    EXPECT_EQ(r.rtm_family, route.dst.addr.Is6() ? AF_INET6 : AF_INET);
    // A route without a gateway reaches its destination directly on the link, so its scope is
    // narrower.
    EXPECT_EQ(r.rtm_scope, route.gateway.Valid() ? RT_SCOPE_UNIVERSE : RT_SCOPE_LINK);
    EXPECT_EQ(r.rtm_type, RTN_UNICAST);
    // rtm_table is a single byte, so table 1000 cannot fit and the header says unspecified. That
    // the decoded route still equals the original proves that the full number travels outside this
    // field.
    EXPECT_EQ(r.rtm_table, route.table < 256 ? route.table : RT_TABLE_UNSPEC);
    EXPECT_EQ(DecodeOne(bytes), route);
  }
}

// Checks that a delete carries gateway, index, protocol and metric as well as the destination, so
// that it singles out one route among several to the same prefix.
TEST(NetlinkRequest, DeleteNamesTheRouteWithoutCreating) {
  const Route route{.dst = P("2001:db8::5/128"),
                    .gateway = A("fd00::1"),
                    .index = 4,
                    .protocol = 211,
                    .metric = 1024};
  const auto bytes = RouteRequest(false, route, 9);
  const auto h = At<nlmsghdr>(bytes, 0);
  EXPECT_EQ(h.nlmsg_type, RTM_DELROUTE);
  EXPECT_EQ(h.nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK);
  // For IPv4 the kernel takes this scope in a delete as matching whatever scope the route has. The
  // test wants the same value for an IPv6 route.
  EXPECT_EQ(At<rtmsg>(bytes, NLMSG_HDRLEN).rtm_scope, RT_SCOPE_NOWHERE);
  // Same layout as an add, so the codec reads back every field it names.
  auto as_add = bytes;
  // DecodeRoute refuses a message of type RTM_DELROUTE, so only the type field is overwritten and
  // the rest is decoded as it was sent.
  const std::uint16_t add = RTM_NEWROUTE;
  std::memcpy(as_add.data() + offsetof(nlmsghdr, nlmsg_type), &add, sizeof(add));
  EXPECT_EQ(DecodeOne(as_add), route);
}

// Each case pairs a hand-built message with the complete route it must decode to. Fields left out
// of a wanted route must come back with their default values, so a stray flag or metric fails the
// comparison too.
TEST(NetlinkDecode, ReadsRoutesAsTheKernelWritesThem) {
  // The value of RTA_MULTIPATH is built by hand because it nests: a next hop header of 8 bytes,
  // then that hop's own attributes.
  rtnexthop hop{};
  // Header and gateway attribute together: 8 bytes plus RTA_LENGTH(4), which is 8, make 16.
  hop.rtnh_len = static_cast<std::uint16_t>(RTNH_LENGTH(RTA_LENGTH(4)));
  hop.rtnh_ifindex = 9;
  // The flag sits on the next hop and not in rtm_flags, so the case also checks that link_down is
  // picked up from there.
  hop.rtnh_flags = RTNH_F_LINKDOWN;
  auto nexthops = Msg::Bytes(&hop, sizeof(hop));
  const rtattr gw{static_cast<std::uint16_t>(RTA_LENGTH(4)), RTA_GATEWAY};
  const auto gw_head = Msg::Bytes(&gw, sizeof(gw));
  nexthops.insert(nexthops.end(), gw_head.begin(), gw_head.end());
  nexthops.insert(nexthops.end(), {10, 9, 0, 1});

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Route want;
  };
  const Case cases[] = {
      {"IPv4 default without a destination attribute",
       Msg(RTM_NEWROUTE)
           .Struct(Rt(AF_INET, 0))
           .U32(RTA_TABLE, RT_TABLE_MAIN)
           .Addr(RTA_GATEWAY, "192.168.1.1")
           .U32(RTA_OIF, 2)
           .U32(RTA_PRIORITY, 100)
           .Bytes(),
       {.dst = P("0.0.0.0/0"),
        .gateway = A("192.168.1.1"),
        .index = 2,
        .protocol = RTPROT_BOOT,
        .metric = 100}},
      {"IPv6 default over a link without carrier",
       Msg(RTM_NEWROUTE)
           .Struct(Rt(AF_INET6, 0, RTNH_F_LINKDOWN))
           .Addr(RTA_GATEWAY, "fe80::1")
           .U32(RTA_OIF, 3)
           .Bytes(),
       {.dst = P("::/0"),
        .gateway = A("fe80::1"),
        .index = 3,
        .protocol = RTPROT_BOOT,
        .link_down = true}},
      {"host bits of the destination are cleared, a long table id wins over the short one",
       Msg(RTM_NEWROUTE)
           .Struct(Rt(AF_INET, 24))
           .Addr(RTA_DST, "10.9.8.7")
           .U32(RTA_TABLE, 4000)
           .U32(RTA_OIF, 4)
           .Bytes(),
       {.dst = P("10.9.8.0/24"), .index = 4, .table = 4000, .protocol = RTPROT_BOOT}},
      {"several next hops read as the first",
       Msg(RTM_NEWROUTE).Struct(Rt(AF_INET, 0)).Attr(RTA_MULTIPATH, nexthops).Bytes(),
       {.dst = P("0.0.0.0/0"),
        .gateway = A("10.9.0.1"),
        .index = 9,
        .protocol = RTPROT_BOOT,
        .link_down = true}},
      {"a local address",
       Msg(RTM_NEWROUTE)
           .Struct(Rt(AF_INET, 32, 0, RTN_LOCAL))
           .Addr(RTA_DST, "10.0.0.1")
           .U32(RTA_OIF, 2)
           .Bytes(),
       {.dst = P("10.0.0.1/32"), .index = 2, .protocol = RTPROT_BOOT, .type = RouteType::kLocal}},
      {"a route that rejects",
       Msg(RTM_NEWROUTE).Struct(Rt(AF_INET6, 0, 0, RTN_BLACKHOLE)).Bytes(),
       {.dst = P("::/0"), .protocol = RTPROT_BOOT, .type = RouteType::kOther}},
      {"unknown attributes are skipped",
       Msg(RTM_NEWROUTE)
           .Struct(Rt(AF_INET, 0))
           .Attr(RTA_CACHEINFO, std::vector<std::uint8_t>(32, 0xff))
           .U32(RTA_OIF, 2)
           .Bytes(),
       {.dst = P("0.0.0.0/0"), .index = 2, .protocol = RTPROT_BOOT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeOne(c.bytes), c.want);
  }
}

// In these cases the message header itself is right, so Split delivers one message and the refusal
// must come from DecodeRoute. A route is decoded completely or not at all: one bad attribute gives
// no partial result.
TEST(NetlinkDecode, RefusesWhatItCannotReadWhole) {
  const rtmsg v4 = Rt(AF_INET, 0);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Several cases write lengths as raw bytes with the low byte first, so they describe the
  // intended damage on a little-endian machine. In the next hop case, for example, {64, 0} claims
  // 64 bytes inside a list that holds 8.
  const Case cases[] = {
      {"payload shorter than the route header", Msg(RTM_NEWROUTE).Raw({AF_INET, 0, 0, 0}).Bytes()},
      {"prefix length beyond the family",
       Msg(RTM_NEWROUTE).Struct(Rt(AF_INET, 33)).Addr(RTA_DST, "10.0.0.0").Bytes()},
      {"prefix length without a destination",
       Msg(RTM_NEWROUTE).Struct(Rt(AF_INET, 8)).U32(RTA_OIF, 2).Bytes()},
      {"destination of the wrong size",
       Msg(RTM_NEWROUTE).Struct(Rt(AF_INET, 8)).Attr(RTA_DST, {10, 0, 0}).Bytes()},
      {"gateway of the other family's size",
       Msg(RTM_NEWROUTE).Struct(v4).Addr(RTA_GATEWAY, "fe80::1").Bytes()},
      {"interface index of two bytes", Msg(RTM_NEWROUTE).Struct(v4).Attr(RTA_OIF, {2, 0}).Bytes()},
      {"attribute longer than the message",
       [&] {
         auto b = Msg(RTM_NEWROUTE).Struct(v4).U32(RTA_OIF, 2).Bytes();
         // The first attribute starts at offset 28, after 16 bytes of header and 12 of rtmsg. Its
         // length goes from 8 to 200 in a message of 36 bytes.
         b[NLMSG_HDRLEN + sizeof(rtmsg)] = 200;  // rta_len of the first attribute
         return b;
       }()},
      {"attribute shorter than its own header",
       Msg(RTM_NEWROUTE).Struct(v4).Raw({2, 0, RTA_OIF, 0}).Bytes()},
      {"next hop longer than its list",
       Msg(RTM_NEWROUTE).Struct(v4).Attr(RTA_MULTIPATH, {64, 0, 0, 0, 9, 0, 0, 0}).Bytes()},
      {"a cached clone", Msg(RTM_NEWROUTE).Struct(Rt(AF_INET6, 0, RTM_F_CLONED)).Bytes()},
      {"another family", Msg(RTM_NEWROUTE).Struct(Rt(AF_UNIX, 0)).Bytes()},
      {"another kind of message", Msg(RTM_DELROUTE).Struct(v4).U32(RTA_OIF, 2).Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto messages = Split(c.bytes);
    // This has to be fatal, since the next line indexes the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(DecodeRoute(messages[0]), std::nullopt);
  }
  // An attribute cut off by the end of the message, inside a datagram that goes on.
  auto cut = Msg(RTM_NEWROUTE).Struct(v4).U32(RTA_OIF, 2).Bytes();
  auto h = At<nlmsghdr>(cut, 0);
  // The message now ends at 32, while its attribute at 28 still claims 8 bytes, up to 36. Those
  // bytes do exist in the buffer, so a decoder that checked against the buffer's end instead of
  // the message's would accept them.
  h.nlmsg_len -= 4;
  std::memcpy(cut.data(), &h, sizeof(h));
  const auto messages = Split(cut);
  // The four bytes left over are too few for another 16-byte header, so Split gives no second
  // message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(DecodeRoute(messages[0]), std::nullopt);
}

// Split reports no error: it returns the messages before the damage and drops the rest. The damage
// is put into the second message, so a result of one shows that the first survives.
TEST(NetlinkSplit, StopsAtTheFirstMessageThatDoesNotFit) {
  const auto one = Msg(RTM_NEWROUTE).Struct(Rt(AF_INET, 0)).U32(RTA_OIF, 2).Bytes();
  auto two = one;
  two.insert(two.end(), one.begin(), one.end());
  EXPECT_EQ(Split(two).size(), 2u);

  auto overlong = two;
  // The second message starts at one.size(), which is 36. Only its length is changed, first to
  // 4096 where 36 bytes remain, then to a value too small.
  auto h = At<nlmsghdr>(overlong, one.size());
  h.nlmsg_len = 4096;
  std::memcpy(overlong.data() + one.size(), &h, sizeof(h));
  EXPECT_EQ(Split(overlong).size(), 1u);

  auto undersized = two;
  h.nlmsg_len = 8;  // shorter than its own header
  std::memcpy(undersized.data() + one.size(), &h, sizeof(h));
  EXPECT_EQ(Split(undersized).size(), 1u);

  auto trailing = one;
  // Three bytes cannot hold a header, so they are ignored like the damaged tails above.
  trailing.insert(trailing.end(), {1, 2, 3});
  EXPECT_EQ(Split(trailing).size(), 1u);
  EXPECT_TRUE(Split({}).empty());
}

// Covers how flags become booleans and which names are accepted. A link without a usable name or
// index is refused whole.
TEST(NetlinkDecode, Links) {
  ifinfomsg info{};
  info.ifi_index = 1;
  info.ifi_flags = IFF_UP | IFF_LOOPBACK;
  EXPECT_EQ(
      DecodeLink(Split(Msg(RTM_NEWLINK).Struct(info).Attr(IFLA_IFNAME, {'l', 'o', 0}).Bytes())[0]),
      (Link{.index = 1, .name = "lo", .up = true, .loopback = true}));

  info.ifi_index = 5;
  // IFF_UP is left out, so the wanted link is down while point_to_point is set: the flags are read
  // independently.
  info.ifi_flags = IFF_POINTOPOINT;
  EXPECT_EQ(DecodeLink(Split(
                Msg(RTM_NEWLINK).Struct(info).Attr(IFLA_IFNAME, {'p', 'p', 'p', '0'}).Bytes())[0]),
            (Link{.index = 5, .name = "ppp0", .point_to_point = true}))
      << "a name without its NUL ends with the attribute";

  // IFNAMSIZ counts the closing NUL, so a name of that many characters is one too long.
  const std::vector<std::uint8_t> long_name(IFNAMSIZ, 'x');
  EXPECT_EQ(
      DecodeLink(Split(Msg(RTM_NEWLINK).Struct(info).Attr(IFLA_IFNAME, long_name).Bytes())[0]),
      std::nullopt);
  EXPECT_EQ(DecodeLink(Split(Msg(RTM_NEWLINK).Struct(info).Bytes())[0]), std::nullopt) << "no name";
  // The kernel numbers interfaces from 1; index 0 stands for no interface.
  info.ifi_index = 0;
  EXPECT_EQ(DecodeLink(Split(Msg(RTM_NEWLINK).Struct(info).Attr(IFLA_IFNAME, {'a', 0}).Bytes())[0]),
            std::nullopt);
}

// Three outcomes must stay apart: 0 for an acknowledgement, a positive errno for a failure, and no
// value when the message is not a readable error message.
TEST(NetlinkDecode, ErrorsAndAcknowledgements) {
  // The kernel reports failures as negative numbers, so -EEXIST goes in and EEXIST is expected
  // back.
  const auto decode = [](int code) {
    nlmsgerr e{};
    e.error = code;
    return DecodeError(Split(Msg(NLMSG_ERROR).Struct(e).Bytes())[0]);
  };
  EXPECT_EQ(decode(0), 0);
  EXPECT_EQ(decode(-EEXIST), EEXIST);
  EXPECT_EQ(decode(-ESRCH), ESRCH);
  EXPECT_EQ(decode(5), EPROTO) << "not an error number";
  // An error message without a payload holds no code, and NLMSG_DONE below is another type even
  // though its payload is a zero. Neither may pass for an acknowledgement.
  EXPECT_EQ(DecodeError(Split(Msg(NLMSG_ERROR).Bytes())[0]), std::nullopt);
  EXPECT_EQ(DecodeError(Split(Msg(NLMSG_DONE).Struct(0).Bytes())[0]), std::nullopt);
}

// The attributes of a request, by type, from `offset` on; a test failure when one does not fit.
std::map<std::uint16_t, std::vector<std::uint8_t>> AttrsOf(const std::vector<std::uint8_t>& bytes,
                                                           std::size_t offset) {
  std::map<std::uint16_t, std::vector<std::uint8_t>> out;
  while (offset + sizeof(rtattr) <= bytes.size()) {
    const auto a = At<rtattr>(bytes, offset);
    // A length below the header's own size must stop the walk, because a length of zero would
    // never move the offset forward.
    if (a.rta_len < sizeof(rtattr) || offset + a.rta_len > bytes.size()) {
      ADD_FAILURE() << "attribute " << a.rta_type << " does not fit";
      break;
    }
    // Takes the value without its four-byte header and without padding. If a type occurs twice,
    // the later value replaces the earlier one.
    out[a.rta_type].assign(bytes.begin() + static_cast<long>(offset + RTA_LENGTH(0)),
                           bytes.begin() + static_cast<long>(offset + a.rta_len));
    // The step includes the padding, so after a length of 5 the next attribute is looked for 8
    // bytes on.
    offset += RTA_ALIGN(a.rta_len);
  }
  EXPECT_EQ(offset, bytes.size()) << "every byte belongs to an attribute";
  return out;
}

std::vector<std::uint8_t> U32Bytes(std::uint32_t v) { return Msg::Bytes(&v, sizeof(v)); }

// Checks that a change says nothing about properties it does not set: no mask bit for the up state
// and no attribute for the MTU.
TEST(NetlinkRequest, LinkChangesTouchOnlyWhatTheyName) {
  struct Case {
    const char* name;
    LinkChange change;
    // The mask names the bits that the flags apply to. For "down" the flag is 0 and the mask is
    // IFF_UP, which clears the bit; with both at 0 the up state is left alone.
    unsigned flags, mask;
    std::optional<std::uint32_t> mtu;
  };
  const Case cases[] = {
      {"up", {.up = true}, IFF_UP, IFF_UP, std::nullopt},
      {"down", {.up = false}, 0, IFF_UP, std::nullopt},
      {"MTU alone", {.mtu = 1420}, 0, 0, 1420},
      {"both", {.mtu = 1280, .up = true}, IFF_UP, IFF_UP, 1280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = LinkRequest(7, c.change, 3);
    const auto h = At<nlmsghdr>(bytes, 0);
    EXPECT_EQ(h.nlmsg_len, bytes.size());
    EXPECT_EQ(h.nlmsg_type, RTM_NEWLINK);
    EXPECT_EQ(h.nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK) << "never creates an interface";
    EXPECT_EQ(h.nlmsg_seq, 3u);
    const auto info = At<ifinfomsg>(bytes, NLMSG_HDRLEN);
    EXPECT_EQ(info.ifi_index, 7);
    EXPECT_EQ(info.ifi_flags, c.flags);
    EXPECT_EQ(info.ifi_change, c.mask);
    // Attributes begin at offset 32: 16 bytes of netlink header and 16 of ifinfomsg.
    const auto attrs = AttrsOf(bytes, NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifinfomsg)));
    if (c.mtu) {
      ASSERT_EQ(attrs.size(), 1u);
      EXPECT_EQ(attrs.at(IFLA_MTU), U32Bytes(*c.mtu));
    } else {
      EXPECT_TRUE(attrs.empty());
    }
  }

  // The index alone names the interface to delete, so no attribute may follow.
  const auto del = LinkDeleteRequest(9, 4);
  EXPECT_EQ(At<nlmsghdr>(del, 0).nlmsg_type, RTM_DELLINK);
  EXPECT_EQ(At<nlmsghdr>(del, 0).nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK);
  EXPECT_EQ(At<ifinfomsg>(del, NLMSG_HDRLEN).ifi_index, 9);
  EXPECT_TRUE(AttrsOf(del, NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifinfomsg))).empty());
}

TEST(NetlinkRequest, AddressesCarryTheirFamilyAndLength) {
  struct Case {
    const char* prefix;
    int family;
    unsigned flags;
    std::size_t size;
  };
  const Case cases[] = {
      {"10.66.0.7/31", AF_INET, 0, 4},
      {"fd00:c4d2::2/128", AF_INET6, IFA_F_NODAD, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    const auto address = P(c.prefix);
    const auto bytes = AddressRequest(5, address, 8);
    const auto h = At<nlmsghdr>(bytes, 0);
    EXPECT_EQ(h.nlmsg_len, bytes.size());
    EXPECT_EQ(h.nlmsg_type, RTM_NEWADDR);
    EXPECT_EQ(h.nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL);
    const auto m = At<ifaddrmsg>(bytes, NLMSG_HDRLEN);
    EXPECT_EQ(m.ifa_family, c.family);
    EXPECT_EQ(m.ifa_prefixlen, address.bits);
    EXPECT_EQ(m.ifa_flags, c.flags);
    EXPECT_EQ(m.ifa_index, 5u);
    const auto attrs = AttrsOf(bytes, NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifaddrmsg)));
    // An IPv4 address occupies the first 4 bytes of Bytes(), an IPv6 address 16.
    const std::vector<std::uint8_t> raw(address.addr.Bytes().begin(),
                                        address.addr.Bytes().begin() + static_cast<long>(c.size));
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs.at(IFA_LOCAL), raw) << "the address itself, not masked";
    // On a point-to-point link this attribute would name the peer; the same value as IFA_LOCAL
    // means that no separate peer is given.
    EXPECT_EQ(attrs.at(IFA_ADDRESS), raw);
  }
}

}  // namespace
}  // namespace sys::netlink
