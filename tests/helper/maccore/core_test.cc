// The tunnel core over fakes: address arithmetic, the filter and DNS following the tunnel,
// failures that leave nothing behind, and the physical interface.
#include "maccore/core.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/timers.h"
#include "fake_store.h"
#include "proto/connect.h"
#include "sys/fake_route_table.h"
#include "tolvocore/fake_engine.h"
#include "tolvocore/interfaces.h"

namespace maccore {
namespace {

// Records every filter state it is given; can refuse.
struct RecordingFilter final : PacketFilter {
  // Accepted states in order, so back() is the filter as it now stands. A refused state is not
  // kept.
  std::vector<Filters> sets;
  // While true, Set fails before it records anything, as if the rules could not be loaded.
  bool fail = false;
  base::Result<void> Set(const Filters& f) override {
    if (fail) return base::Fail(kErrPfLoad);
    sets.push_back(f);
    return {};
  }
  void Purge() override {}
};

TEST(CoreMath, PointToPointPeers) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"10.66.0.7/32", "10.66.0.6/31"},
      {"10.66.0.4/32", "10.66.0.3/29"},
      {"10.66.0.1/32", "10.66.0.0/31"},
      {"10.0.0.8/32", "10.0.0.7/28"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ptp(c.in), c.out) << c.in;
  for (const char* bad : {"0.0.0.0/32", "fd00::1/128", "nonsense", "11.0.0.0/32"}) {
    auto r = Ptp(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().text, kErrIPv4);
  }
  EXPECT_EQ(Next(*base::Addr::Parse("10.255.83.1"))->String(), "10.255.83.2");
  // The last address has no successor, so the result is empty instead of wrapping round to
  // 0.0.0.0.
  EXPECT_FALSE(Next(*base::Addr::Parse("255.255.255.255")));
}

TEST(CoreMath, WireGuardInterface) {
  const auto adapter = [](std::vector<std::string> addresses, std::vector<std::string> dns) {
    proto::Adapter a;
    a.mtu = 1420;
    a.addresses = std::move(addresses);
    // Must come before the move below, which would leave dns empty for the route calculation.
    a.routes = proto::TunnelRoutes(dns);
    a.dns = std::move(dns);
    return a;
  };
  struct Case {
    const char* what;
    proto::Adapter adapter;
    std::vector<std::string> addresses;  // empty: the error below
    std::vector<std::string> routes;
    std::string error;
  } cases[] = {
      {"a DNS server apart from the peer keeps its route",
       adapter({"10.66.0.7/32"}, {"10.66.0.1"}),
       {"10.66.0.6/31"},
       {"0.0.0.0/1", "128.0.0.0/1", "::/1", "8000::/1", "10.66.0.1/32"},
       ""},
      {"a DNS server equal to the peer loses its route",
       adapter({"10.66.0.7/32"}, {"10.66.0.6", "10.66.0.1"}),
       {"10.66.0.6/31"},
       {"0.0.0.0/1", "128.0.0.0/1", "::/1", "8000::/1", "10.66.0.1/32"},
       ""},
      {"the first IPv4 address counts",
       adapter({"fd00::7/128", "10.66.0.4/32"}, {"10.66.0.3"}),
       {"10.66.0.3/29"},
       {"0.0.0.0/1", "128.0.0.0/1", "::/1", "8000::/1"},
       ""},
      {"no IPv4 address", adapter({"fd00::7/128"}, {"10.66.0.1"}), {}, {}, kErrIPv4},
      {"no DNS server", adapter({"10.66.0.7/32"}, {}), {}, {}, kErrNoDNS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = WireGuardSettings("utun20", c.adapter);
    if (!c.error.empty()) {
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().text, c.error);
      continue;
    }
    ASSERT_TRUE(s) << s.error().text;
    EXPECT_EQ(s->name, "utun20");
    EXPECT_EQ(s->mtu, 1420);
    EXPECT_EQ(s->addresses, c.addresses);
    EXPECT_EQ(s->routes, c.routes);
  }
}

// Without a deadline the wait is 5000 ms. A deadline already past gives 1, not zero or a negative
// number.
TEST(CoreMath, Millis) {
  EXPECT_EQ(Millis(base::Context{}), 5000);
  EXPECT_EQ(
      Millis(base::Context{}.WithDeadline(base::Context::Clock::now() - std::chrono::seconds(1))),
      1);
  const auto ms = Millis(base::Context{}.WithTimeout(std::chrono::seconds(3)));
  // A range, because some of the 3 seconds has already gone by when Millis reads the clock.
  EXPECT_GT(ms, 2000);
  EXPECT_LE(ms, 3000);
}

class CoreTest : public ::testing::Test {
 protected:
  // Wires a Core to fakes whose answers the tests rely on: process 7 is the only one taken for the
  // app, and wlan0 the only wireless device.
  CoreTest()
      : proxy(std::make_shared<tolvocore::FakeProxyEngine>()),
        engines({.proxy = proxy}),
        dns(store),
        routes(table, timers),
        core(CoreParts{.gid = 471,
                       .is_app = [](std::uint32_t pid, const std::string&) { return pid == 7; },
                       .filter = filter,
                       .dns = dns,
                       .routes = routes,
                       .table = table,
                       .engines = engines,
                       .wireless = [](const std::string& d) { return d == "wlan0"; }}) {
    // Links but no routes yet, so until a test adds a default route there is no physical network.
    table.SetLinks({{1, "lo", true, true, false}, {2, "wlan0", true, false, false}});
  }

  // The "allexceptlan" entry is what asks for the kill switch; it shows up later as kill_switch in
  // the recorded filter state.
  proto::Adapter XrayAdapter(bool kill_switch) {
    proto::Adapter a;
    a.name = "TOLVO VPN";
    a.mtu = 1500;
    a.addresses = {"10.255.83.1/30"};
    a.dns = {"10.255.83.1"};
    a.routes = {"0.0.0.0/1", "128.0.0.0/1"};
    if (kill_switch) a.block_leak = {"allexceptlan"};
    return a;
  }

  // Shared with the engines, so a test can still count starts and closes. The order of these
  // members matters: core comes after all it is built from, so they exist before it and outlive
  // it.
  std::shared_ptr<tolvocore::FakeProxyEngine> proxy;
  tolvocore::Engines engines;
  FakeStore store;
  Dns dns;
  sys::FakeRouteTable table;
  base::ManualTimers timers;
  Routes routes;
  RecordingFilter filter;
  Core core;
  proto::Xray part;  // a part the fake engine never reads
};

// Both refusals come from working out the interface settings. No filter state and no tunnel name
// may be left, which shows that the start ended before touching either. The second half repairs
// the address so that the missing DNS server is the only fault.
TEST_F(CoreTest, NoIPv4AddressFailsBeforeAnyDeviceIsMade) {
  proto::Adapter a = XrayAdapter(false);
  a.addresses = {"fd00::2/128"};
  auto r = core.StartWireGuard("private_key=00\n", a);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, kErrIPv4);
  EXPECT_TRUE(filter.sets.empty());
  EXPECT_EQ(core.Probe(base::Context{}, "api.test").error().text, kErrNothingRuns);

  a.addresses = {"10.66.0.7/32"};
  a.dns.clear();
  r = core.StartWireGuard("private_key=00\n", a);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, kErrNoDNS);
  EXPECT_TRUE(filter.sets.empty());
  EXPECT_TRUE(tolvocore::TunName().empty());
}

// Spells the message out where other tests use the constant, so a change to its text is noticed.
// Stop without a start before it is allowed and changes nothing here.
TEST_F(CoreTest, ProbeNeedsARunningEngine) {
  EXPECT_EQ(core.Probe(base::Context{}, "api.test").error().text, "nothing runs");
  core.Stop();
  EXPECT_EQ(core.Probe(base::Context{}, "api.test").error().text, "nothing runs");
}

TEST_F(CoreTest, GateAndBlockCarryTheGroupAndSurviveStop) {
  ASSERT_TRUE(core.Block(true));
  ASSERT_FALSE(filter.sets.empty());
  EXPECT_TRUE(filter.sets.back().block);
  EXPECT_EQ(filter.sets.back().gid, 471u);
  core.Stop();  // a hold in force stays in force
  EXPECT_TRUE(filter.sets.back().block);
  EXPECT_TRUE(filter.sets.back().tun.empty());
  // Close gives up the block that Stop keeps: the last state is empty, and the group has gone back
  // to 0.
  core.Close();
  EXPECT_TRUE(filter.sets.back().Empty());
  EXPECT_EQ(filter.sets.back().gid, 0u);
}

// The engine starts before the filter is set, so a refusal there has something to undo. One start
// and one close show that it was undone, and the name, the DNS entries and the probe show that no
// other trace remains.
TEST_F(CoreTest, AFilterFailureInUpLeavesNothingRunning) {
  // A part the engine takes, so that the start gets as far as the packet filter.
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/proto/connect-full.json");
  std::stringstream text;
  text << in.rdbuf();
  auto record = proto::ParseConnect(text.str());
  ASSERT_TRUE(record && record->xray) << "fixture";
  filter.fail = true;
  auto r = core.StartXray(*record->xray, XrayAdapter(true));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, kErrPfLoad);
  EXPECT_EQ(proxy->Started(), 1);
  EXPECT_EQ(proxy->Closed(), 1) << "the engine that did start was stopped again";
  EXPECT_TRUE(tolvocore::TunName().empty());
  EXPECT_TRUE(store.entries.empty());
  EXPECT_EQ(core.Probe(base::Context{}, "api.test").error().text, kErrNothingRuns);

  // Nothing is in the way of the next start.
  filter.fail = false;
  // The same core starts again with the same record. Refused states were not recorded, so the last
  // state read below comes from this start.
  ASSERT_TRUE(core.StartXray(*record->xray, XrayAdapter(true)));
  ASSERT_FALSE(filter.sets.empty());
  EXPECT_FALSE(filter.sets.back().tun.empty());
  EXPECT_TRUE(filter.sets.back().kill_switch);
  // The tunnel name is shared by the whole process and other tests expect it empty, so the tunnel
  // must not stay up.
  core.Stop();
}

TEST_F(CoreTest, AliveAsksTheAppCheck) {
  EXPECT_TRUE(core.Alive(7, "501"));
  EXPECT_FALSE(core.Alive(8, "501"));
}

TEST_F(CoreTest, InterfaceFromThePhysicalDefaultRoute) {
  // The index ties the route to a link: 2 is wlan0, which the fixture calls wireless, hence
  // "wifi".
  auto def = [](int index) {
    sys::Route r;
    r.dst = *base::Prefix::Parse("0.0.0.0/0");
    r.gateway = *base::Addr::Parse("192.168.1.1");
    r.index = index;
    return r;
  };
  EXPECT_EQ(core.Interface(), (std::pair<std::string, bool>{"other", false}));
  table.SetRoutes({def(2)});
  EXPECT_EQ(core.Interface(), (std::pair<std::string, bool>{"wifi", true}));
  // Only the tunnel's default route: no physical network.
  table.SetLinks({{1, "lo", true, true, false}, {9, "utun20", true, false, true}});
  table.SetRoutes({def(9)});
  tolvocore::SetTunName("utun20");
  EXPECT_EQ(core.Interface(), (std::pair<std::string, bool>{"other", false}));
  // Put back by hand, since no Stop runs here to clear the name for later tests.
  tolvocore::SetTunName("");
}

// With nothing started the counters read as zero, so a caller may ask at any time without checking
// for an engine first.
TEST_F(CoreTest, StatsReadsTheEngineCounters) {
  EXPECT_EQ(core.Stats().up, 0);
  EXPECT_EQ(core.Stats().handshake, 0);
}

}  // namespace
}  // namespace maccore
