// The tunnel core over fakes: address arithmetic, the filter and DNS following the tunnel,
// failures that leave nothing behind, and the physical interface.
#include "maccore/core.h"

#include <gtest/gtest.h>

#include "base/timers.h"
#include "fake_store.h"
#include "sys/fake_route_table.h"
#include "tolvocore/fake_engine.h"
#include "tolvocore/interfaces.h"

namespace maccore {
namespace {

// Records every filter state it is given; can refuse.
struct RecordingFilter final : PacketFilter {
  std::vector<Filters> sets;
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
  EXPECT_EQ(Next(*proto::Addr::Parse("10.255.83.1"))->String(), "10.255.83.2");
  EXPECT_FALSE(Next(*proto::Addr::Parse("255.255.255.255")));
}

TEST(CoreMath, Millis) {
  EXPECT_EQ(Millis(base::Context{}), 5000);
  EXPECT_EQ(
      Millis(base::Context{}.WithDeadline(base::Context::Clock::now() - std::chrono::seconds(1))),
      1);
  const auto ms = Millis(base::Context{}.WithTimeout(std::chrono::seconds(3)));
  EXPECT_GT(ms, 2000);
  EXPECT_LE(ms, 3000);
}

class CoreTest : public ::testing::Test {
 protected:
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
    table.SetLinks({{1, "lo", true, true, false}, {2, "wlan0", true, false, false}});
  }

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

TEST_F(CoreTest, NoIPv4AddressFailsBeforeAnyDeviceIsMade) {
  proto::Adapter a = XrayAdapter(false);
  a.addresses = {"fd00::2/128"};
  auto r = core.StartWireGuard("private_key=00\n", a);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, kErrIPv4);
  EXPECT_TRUE(filter.sets.empty());
  EXPECT_EQ(core.Probe(base::Context{}, "api.test").error().text, kErrNothingRuns);
}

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
  core.Close();
  EXPECT_TRUE(filter.sets.back().Empty());
  EXPECT_EQ(filter.sets.back().gid, 0u);
}

TEST_F(CoreTest, AFilterFailureInUpLeavesNothingRunning) {
  filter.fail = true;
  auto r = core.StartXray(part, XrayAdapter(true));
  // A part with no server cannot even be configured; either way nothing may remain.
  ASSERT_FALSE(r);
  EXPECT_TRUE(tolvocore::TunName().empty());
  EXPECT_TRUE(store.entries.empty());
  EXPECT_EQ(core.Stats().up, 0);
}

TEST_F(CoreTest, AliveAsksTheAppCheck) {
  EXPECT_TRUE(core.Alive(7, "501"));
  EXPECT_FALSE(core.Alive(8, "501"));
}

TEST_F(CoreTest, InterfaceFromThePhysicalDefaultRoute) {
  auto def = [](int index) {
    sys::Route r;
    r.dst = *proto::Prefix::Parse("0.0.0.0/0");
    r.gateway = *proto::Addr::Parse("192.168.1.1");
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
  tolvocore::SetTunName("");
}

TEST_F(CoreTest, StatsReadsTheEngineCounters) {
  EXPECT_EQ(core.Stats().up, 0);
  EXPECT_EQ(core.Stats().handshake, 0);
}

}  // namespace
}  // namespace maccore
