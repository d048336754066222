// The interface answers over a fake routing table.
#include "tolvocore/interfaces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/conn.h"
#include "sys/fake_route_table.h"

namespace tolvocore {
namespace {

// A and P dereference the parse result unchecked, so they are meant for valid literals only.
base::Addr A(const char* text) { return *base::Addr::Parse(text); }
base::Prefix P(const char* text) { return *base::Prefix::Parse(text); }

// The cases below lean on these entries: 4 is the tunnel, 6 is down, and index 9 is not here,
// which stands for a route to an unknown interface.
const std::vector<sys::Link> kLinks = {
    {.index = 1, .name = "lo", .up = true, .loopback = true},
    {.index = 2, .name = "eth0", .up = true},
    {.index = 3, .name = "wlan0", .up = true},
    {.index = 4, .name = "utun21", .up = true, .point_to_point = true},
    {.index = 6, .name = "eth1", .up = false},
};

// An empty gateway string gives a default Addr, meaning a route without a gateway. The table and
// link state keep the defaults of Route.
sys::Route Via(const char* dst, const char* gateway, int index, std::uint32_t metric = 0) {
  return {.dst = P(dst),
          .gateway = gateway[0] == 0 ? base::Addr{} : A(gateway),
          .index = index,
          .metric = metric};
}

class Interfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tunnel name outlives the fixture, so it is cleared both before and after each test.
    SetTunName("");
    table_.SetLinks(kLinks);
  }
  void TearDown() override { SetTunName(""); }

  sys::FakeRouteTable table_;
};

// Numbers below 20 do not matter, and the first gap is taken: with utun20 and utun22 in use the
// answer is utun21.
TEST(FirstFreeUtun, CountsFromTwentyUp) {
  std::vector<std::string> zero_to_25;
  for (int i = 0; i <= 25; ++i) zero_to_25.push_back("utun" + std::to_string(i));
  const struct {
    std::vector<std::string> names;
    const char* want;
  } cases[] = {
      {{}, "utun20"},
      {{"lo", "eth0", "utun0", "utun19"}, "utun20"},
      {zero_to_25, "utun26"},
      {{"utun20", "utun22"}, "utun21"},
      {{"utun20x", "utun020", "xutun20"}, "utun20"},  // other names, not numbered utuns
  };
  for (const auto& c : cases) EXPECT_EQ(FirstFreeUtun(c.names), c.want);
}

TEST_F(Interfaces, FreeUtunListsTheSystemsInterfaces) {
  EXPECT_EQ(FreeUtun(table_), "utun20");
  auto links = kLinks;
  // utun20 joins utun21 from kLinks, so the next free name is utun22.
  links.push_back({.index = 7, .name = "utun20"});
  table_.SetLinks(links);
  EXPECT_EQ(FreeUtun(table_), "utun22");
  table_.FailReads(true);
  // When the links cannot be read, the answer is the starting name, as for an empty list, even
  // though the table still holds a utun20.
  EXPECT_EQ(FreeUtun(table_), "utun20");
}

TEST_F(Interfaces, AdapterUpWantsTheTunnelUpWithTheUpperHalfRoute) {
  const auto upper = Via("128.0.0.0/1", "", 4);
  struct Case {
    const char* name;
    const char* tun;
    std::vector<sys::Route> routes;
    bool want;
  };
  // Each false case breaks one condition. For example, eth1 has its own upper-half route, so only
  // its down state can make the answer false.
  const Case cases[] = {
      {"up with its route", "utun21", {Via("0.0.0.0/1", "", 4), upper}, true},
      {"no tunnel name", "", {upper}, false},
      {"no such interface", "utun29", {upper}, false},
      {"the interface is down", "eth1", {Via("128.0.0.0/1", "", 6)}, false},
      {"the route through another interface", "utun21", {Via("128.0.0.0/1", "", 2)}, false},
      {"only the lower half", "utun21", {Via("0.0.0.0/1", "", 4)}, false},
      {"a longer prefix", "utun21", {Via("128.0.0.0/2", "", 4)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTunName(c.tun);
    table_.SetRoutes(c.routes);
    EXPECT_EQ(AdapterUp(table_), c.want);
  }
  SetTunName("utun21");
  table_.SetRoutes({upper});
  table_.FailReads(true);
  // A failed read counts as not up, although the tunnel and its route are set.
  EXPECT_FALSE(AdapterUp(table_));
}

TEST(PhysicalIndex, TheDefaultRouteOutsideTheTunnel) {
  // Both helpers take the route by value and return a changed copy, so they can wrap Via inside
  // the case table.
  auto in_table = [](sys::Route r, std::uint32_t table) {
    r.table = table;
    return r;
  };
  auto down = [](sys::Route r) {
    r.link_down = true;
    return r;
  };
  struct Case {
    const char* name;
    std::vector<sys::Route> routes;
    const char* tun;
    int want;
  };
  // The table weighs more than the metric: the route in table 100 has metric 0 but loses to the
  // main table, where 100 beats 700 and gives index 2. A route without carrier is dropped before
  // metrics count, so metric 700 wins there over metric 0.
  const Case cases[] = {
      {"the default route's interface", {Via("0.0.0.0/0", "192.168.1.1", 2)}, "", 2},
      {"no default route", {Via("10.0.0.0/8", "192.168.1.1", 2)}, "", 0},
      {"the tunnel's default route is left out",
       {Via("0.0.0.0/0", "10.255.83.1", 4), Via("0.0.0.0/0", "192.168.1.1", 3, 600)},
       "utun21",
       3},
      {"the tunnel counts when it is not the current one",
       {Via("0.0.0.0/0", "10.255.83.1", 4), Via("0.0.0.0/0", "192.168.1.1", 3, 600)},
       "",
       4},
      {"a default route needs a gateway", {Via("0.0.0.0/0", "", 2)}, "", 0},
      {"loopback and down interfaces are left out",
       {Via("0.0.0.0/0", "127.0.0.1", 1), Via("0.0.0.0/0", "10.0.0.1", 6),
        Via("0.0.0.0/0", "10.0.0.1", 9)},
       "",
       0},
      {"the lowest metric, the main table first",
       {in_table(Via("0.0.0.0/0", "10.9.0.1", 3), 100), Via("0.0.0.0/0", "10.2.0.1", 3, 700),
        Via("0.0.0.0/0", "10.1.0.1", 2, 100)},
       "",
       2},
      {"a route without carrier is left out",
       {down(Via("0.0.0.0/0", "10.1.0.1", 2)), Via("0.0.0.0/0", "10.2.0.1", 3, 700)},
       "",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PhysicalIndex(kLinks, c.routes, c.tun), c.want);
  }
}

TEST_F(Interfaces, PhysicalInterfaceLeavesOutTheCurrentTunnel) {
  table_.SetRoutes({Via("0.0.0.0/0", "10.255.83.1", 4), Via("0.0.0.0/0", "192.168.1.1", 3, 600)});
  // Metric 0 through utun21 beats 600 through wlan0 until utun21 is named as the tunnel.
  EXPECT_EQ(PhysicalInterface(table_), 4);
  SetTunName("utun21");
  EXPECT_EQ(PhysicalInterface(table_), 3);
  table_.FailReads(true);
  // A failed read gives 0, the same answer as having no physical interface.
  EXPECT_EQ(PhysicalInterface(table_), 0);
}

// Returns 0 for a socket that is not bound to an interface, and -1 when the option cannot be read,
// so the two cannot be confused.
int BoundIndex(int fd) {
  int index = -1;
  socklen_t len = sizeof(index);
  if (::getsockopt(fd, SOL_SOCKET, SO_BINDTOIFINDEX, &index, &len) != 0) return -1;
  return index;
}

TEST_F(Interfaces, OutsideTunnelBindsTheSocketToThePhysicalInterface) {
  if (::geteuid() != 0) GTEST_SKIP() << "binding to an interface needs root";
  // The kernel's own loopback (index 1 in every namespace) stands in for the physical
  // interface: binding sends nothing.
  table_.SetLinks(
      {{.index = 1, .name = "lo", .up = true}, {.index = 4, .name = "utun21", .up = true}});
  sys::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(fd.Valid());

  table_.SetRoutes({});
  EXPECT_TRUE(OutsideTunnel(table_, "tcp", "192.0.2.1:443", fd.Get()));
  EXPECT_EQ(BoundIndex(fd.Get()), 0) << "no physical interface: left as it is";

  // The link named lo above is listed without its loopback flag; with the flag, this route would
  // be left out and nothing would be bound.
  table_.SetRoutes({Via("0.0.0.0/0", "127.0.0.2", 1)});
  EXPECT_TRUE(OutsideTunnel(table_, "tcp", "192.0.2.1:443", fd.Get()));
  EXPECT_EQ(BoundIndex(fd.Get()), 1);

  sys::Fd fd6(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(fd6.Valid());
  // The only default route is an IPv4 one, yet the IPv6 socket is bound too: the interface is
  // chosen without regard to the socket's family.
  EXPECT_TRUE(OutsideTunnel(table_, "udp6", "[2001:db8::1]:53", fd6.Get()));
  EXPECT_EQ(BoundIndex(fd6.Get()), 1);
}

TEST_F(Interfaces, OutsideTunnelReportsABindThatFails) {
  table_.SetLinks({{.index = 2, .name = "eth0", .up = true}});
  // The route is needed to reach the bind at all; without a physical interface the call would
  // succeed and leave the descriptor alone.
  table_.SetRoutes({Via("0.0.0.0/0", "10.0.0.1", 2)});
  // A valid descriptor that is no socket makes the bind fail with ENOTSOCK, with or without root.
  sys::Fd not_a_socket(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(not_a_socket.Valid());
  const auto r = OutsideTunnel(table_, "tcp", "192.0.2.1:443", not_a_socket.Get());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, std::strerror(ENOTSOCK));
}

}  // namespace
}  // namespace tolvocore
