// The interface answers against the kernel: a client namespace with a "physical" link and a
// stand-in tunnel named utun21 that carries 0.0.0.0/1 and 128.0.0.0/1, both to a peer
// namespace that holds the far address 192.0.2.77. Every packet stays inside the two.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

#include "helper/sys/netns.h"
#include "sys/netlink.h"
#include "tolvocore/interfaces.h"

namespace tolvocore {
namespace {

using testnet::Ip;

constexpr int kPort = 8443;
constexpr char kFar[] = "192.0.2.77";

const std::string kPid = std::to_string(::getpid());
const std::string kPhys = "tp" + kPid;
const std::string kTun = "utun21";  // a private namespace may hold any name

class InterfacesKernel : public ::testing::Test {
 protected:
  // Builds the network once for the whole suite. Without root it returns with ready_ still false,
  // and SetUp then skips each test.
  static void SetUpTestSuite() {
    if (::geteuid() != 0) return;
    client_ = std::make_unique<testnet::Netns>("tolvo-if-" + kPid);
    peer_ = std::make_unique<testnet::Netns>("tolvo-if-" + kPid + "-p");
    const std::string& c = client_->Name();
    const std::string& p = peer_->Name();
    // The && chain stops at the first step that fails, and the order matters. The tunnel pair is
    // made under a name with the pid in it and takes the name utun21 only inside the client. Links
    // come up before the routes, because the kernel refuses a route over a link that is down.
    // Enter comes last: from then on this process's own lookups and sockets belong to the client
    // namespace.
    ready_ = client_->Ok() && peer_->Ok() &&
             Ip({"link", "add", kPhys, "netns", c, "type", "veth", "peer", "name", kPhys + "p",
                 "netns", p}) &&
             Ip({"link", "add", "ti" + kPid, "netns", c, "type", "veth", "peer", "name",
                 "ti" + kPid + "p", "netns", p}) &&
             Ip({"-n", c, "link", "set", "ti" + kPid, "name", kTun}) &&
             Ip({"-n", c, "addr", "add", "198.51.100.1/24", "dev", kPhys}) &&
             Ip({"-n", c, "addr", "add", "203.0.113.1/24", "dev", kTun}) &&
             Ip({"-n", p, "addr", "add", "198.51.100.2/24", "dev", kPhys + "p"}) &&
             Ip({"-n", p, "addr", "add", "203.0.113.2/24", "dev", "ti" + kPid + "p"}) &&
             Ip({"-n", p, "addr", "add", std::string(kFar) + "/32", "dev", "lo"}) &&
             Ip({"-n", c, "link", "set", kPhys, "up"}) &&
             Ip({"-n", c, "link", "set", kTun, "up"}) &&
             Ip({"-n", p, "link", "set", kPhys + "p", "up"}) &&
             Ip({"-n", p, "link", "set", "ti" + kPid + "p", "up"}) && AddDefault() &&
             Ip({"-n", c, "route", "add", "0.0.0.0/1", "dev", kTun}) &&
             Ip({"-n", c, "route", "add", "128.0.0.0/1", "dev", kTun}) && client_->Enter();
    if (!ready_) return;
    // Looked up without naming a namespace, so this works only after Enter.
    phys_ = static_cast<int>(::if_nametoindex(kPhys.c_str()));
    tun_ = static_cast<int>(::if_nametoindex(kTun.c_str()));
    // The process is now in the client, so the listener has to be opened in the peer, where the
    // far address lives.
    listener_ = testnet::ListenIn(p, kPort);
    ready_ = phys_ > 0 && tun_ > 0 && listener_.Valid();
  }

  // The listener goes first because an open socket keeps its network namespace alive.
  static void TearDownTestSuite() {
    listener_.Reset();
    client_.reset();
    peer_.reset();
  }

  // Uses "replace" so it serves both the first setup and the tests that put the route back. Metric
  // 100 leaves room for a test to add a preferred default with a lower one.
  static bool AddDefault() {
    return Ip({"-n", client_->Name(), "route", "replace", "default", "via", "198.51.100.2",
               "metric", "100"});
  }

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    // With root, a failed setup is a failure and not a skip, so a broken test network does not
    // pass unnoticed.
    ASSERT_TRUE(ready_) << "the test network could not be built";
    SetTunName(kTun);
  }

  void TearDown() override { SetTunName(""); }

  // Connects to the far address, after `hook` has had the socket, and tells which of the
  // client's addresses the peer saw: the tunnel's or the physical link's.
  static std::string SourceSeen(const std::function<void(int)>& hook) {
    sys::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_TRUE(fd.Valid());
    // The hook runs before connect because the kernel picks the route and the source address
    // there; binding afterwards would come too late.
    hook(fd.Get());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    ::inet_pton(AF_INET, kFar, &to.sin_addr);
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
      ADD_FAILURE() << "connect: " << std::strerror(errno);
      return "";
    }
    // The kernel finishes the handshake from the listen backlog, so accepting after connect works
    // on a single thread.
    return testnet::AcceptFrom(listener_, 5000);
  }

  // Shared by the tests of the suite, routes included, so a test that changes a route must put it
  // back before it ends.
  static inline std::unique_ptr<testnet::Netns> client_;
  static inline std::unique_ptr<testnet::Netns> peer_;
  static inline bool ready_ = false;
  static inline int phys_ = 0;
  static inline int tun_ = 0;
  static inline sys::Fd listener_;

  // Made anew for each test, after SetUpTestSuite has moved the process into the client namespace.
  sys::Netlink table_;
};

TEST_F(InterfacesKernel, FreeUtunSkipsTheNamesInUse) {
  EXPECT_EQ(FreeUtun(table_), "utun20");
  ASSERT_TRUE(Ip({"-n", client_->Name(), "tuntap", "add", "dev", "utun20", "mode", "tun"}));
  // 20 and 21 are both taken now, so the count goes on to 22.
  EXPECT_EQ(FreeUtun(table_), "utun22");
  EXPECT_TRUE(Ip({"-n", client_->Name(), "tuntap", "del", "dev", "utun20", "mode", "tun"}));
}

TEST_F(InterfacesKernel, AdapterUpFollowsTheTunnelInterfaceAndItsRoute) {
  const std::string& c = client_->Name();
  EXPECT_TRUE(AdapterUp(table_));
  SetTunName(kPhys);
  EXPECT_FALSE(AdapterUp(table_)) << "the route is not through that interface";
  SetTunName(kTun);

  // The lower half stays in place, so the false below comes from the missing upper half alone.
  ASSERT_TRUE(Ip({"-n", c, "route", "del", "128.0.0.0/1", "dev", kTun}));
  EXPECT_FALSE(AdapterUp(table_));
  ASSERT_TRUE(Ip({"-n", c, "route", "add", "128.0.0.0/1", "dev", kTun}));
  EXPECT_TRUE(AdapterUp(table_));

  // Down takes the routes with it; up again needs them back.
  ASSERT_TRUE(Ip({"-n", c, "link", "set", kTun, "down"}));
  EXPECT_FALSE(AdapterUp(table_));
  ASSERT_TRUE(Ip({"-n", c, "link", "set", kTun, "up"}));
  ASSERT_TRUE(Ip({"-n", c, "route", "replace", "0.0.0.0/1", "dev", kTun}));
  ASSERT_TRUE(Ip({"-n", c, "route", "replace", "128.0.0.0/1", "dev", kTun}));
  EXPECT_TRUE(AdapterUp(table_));
}

TEST_F(InterfacesKernel, PhysicalInterfaceIsTheDefaultRoutesOutsideTheTunnel) {
  const std::string& c = client_->Name();
  EXPECT_EQ(PhysicalInterface(table_), phys_);

  // A preferred default route through the tunnel does not count while it is the tunnel.
  ASSERT_TRUE(Ip({"-n", c, "route", "add", "default", "via", "203.0.113.2", "metric", "10"}));
  // Metric 10 beats 100, yet the route leads through the current tunnel, so the physical link is
  // still the answer.
  EXPECT_EQ(PhysicalInterface(table_), phys_);
  SetTunName("");
  // With no tunnel name set nothing is left out, and the lower metric wins.
  EXPECT_EQ(PhysicalInterface(table_), tun_);
  SetTunName(kTun);
  ASSERT_TRUE(Ip({"-n", c, "route", "del", "default", "via", "203.0.113.2", "metric", "10"}));

  // The two /1 routes through the tunnel remain, but they are not default routes, so the answer is
  // 0.
  ASSERT_TRUE(Ip({"-n", c, "route", "del", "default"}));
  EXPECT_EQ(PhysicalInterface(table_), 0);
  ASSERT_TRUE(AddDefault());
}

TEST_F(InterfacesKernel, OutsideTunnelSendsTheSocketsTrafficOverThePhysicalLink) {
  EXPECT_EQ(SourceSeen([](int) {}), "203.0.113.1") << "by the routes, through the tunnel";
  // Once bound to the physical link, the socket can use only routes over that link, and the
  // default route is the one that reaches the far address.
  EXPECT_EQ(SourceSeen([&](int fd) {
              EXPECT_TRUE(OutsideTunnel(table_, "tcp4", std::string(kFar) + ":8443", fd));
            }),
            "198.51.100.1");

  // Without a default route the socket is left to the routes.
  ASSERT_TRUE(Ip({"-n", client_->Name(), "route", "del", "default"}));
  // Finding no physical interface counts as success: the call returns true and the socket stays
  // unbound.
  EXPECT_EQ(SourceSeen([&](int fd) {
              EXPECT_TRUE(OutsideTunnel(table_, "tcp4", std::string(kFar) + ":8443", fd));
            }),
            "203.0.113.1");
  ASSERT_TRUE(AddDefault());
}

}  // namespace
}  // namespace tolvocore
