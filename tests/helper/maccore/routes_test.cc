// The static-route owner over a fake routing table: which default route counts, the routes it
// writes, the purge of marked routes, and the follower's settling on a test clock.
#include "maccore/routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "sys/fake_route_table.h"

namespace maccore {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Dereferences the parse result without a check, as P does, so both take only text that parses;
// Default and H catch the empty string before they call this.
base::Addr A(const char* text) { return *base::Addr::Parse(text); }
base::Prefix P(const char* text) { return *base::Prefix::Parse(text); }

// Each link gives one reason to count or to be skipped. Tests reach into the list by position,
// which is the index minus one: links[1] is eth0, index 2. Keep the order when adding links. Index
// 99 in the cases below stays out of the list on purpose.
const std::vector<sys::Link> kLinks = {
    {.index = 1, .name = "lo", .up = true, .loopback = true},
    {.index = 2, .name = "eth0", .up = true},
    {.index = 3, .name = "wlan0", .up = true},
    {.index = 4, .name = "utun20", .up = true, .point_to_point = true},
    {.index = 5, .name = "ppp0", .up = true, .point_to_point = true},
    {.index = 6, .name = "eth1", .up = false},
};

sys::Route Default(const char* gateway, int index, std::uint32_t metric = 0) {
  const auto gw = gateway[0] == 0 ? base::Addr{} : A(gateway);
  const bool v6 = gw.Valid() ? gw.Is6() : false;
  return {.dst = P(v6 ? "::/0" : "0.0.0.0/0"),
          .gateway = gw,
          .index = index,
          .protocol = 3,
          .metric = metric};
}

// Sets the destination after the fact, because an empty gateway carries no family and Default
// would leave an IPv4 route.
sys::Route Default6(const char* gateway, int index) {
  auto r = Default(gateway, index);
  r.dst = P("::/0");
  return r;
}

// The protocol is what makes a route ours: the purge and OursNow go by it, and the write log
// prints it as "proto 211".
sys::Route Ours(const char* dst, const char* gateway, int index) {
  return {.dst = P(dst), .gateway = A(gateway), .index = index, .protocol = kRouteMark};
}

// An empty gateway gives an invalid address, the hop expected for a point-to-point interface such
// as ppp0.
Hop H(int index, const char* gateway = "") {
  return {.index = index, .gateway = gateway[0] == 0 ? base::Addr{} : A(gateway)};
}

TEST(RouteDefaults, WhichDefaultRouteCounts) {
  // These three helpers take the route by value and return the changed copy, so they can wrap
  // Default inside the case list.
  auto in_table = [](sys::Route r, std::uint32_t table) {
    r.table = table;
    return r;
  };
  auto down = [](sys::Route r) {
    r.link_down = true;
    return r;
  };
  auto rejecting = [](sys::Route r) {
    r.type = sys::RouteType::kOther;
    return r;
  };
  struct Case {
    const char* name;
    std::vector<sys::Route> v4;
    std::vector<sys::Route> v6;
    // Compared as a whole: a row that sets only .v4 also demands that no IPv6 hop is found.
    Hops want;
  };
  // The skipped routes mostly carry the better metric, so a row passes only if unusable routes
  // drop out before metrics are compared: the tunnel's metric 0 loses to 600 on wlan0. The table
  // outranks the metric too: main with 500 beats table 100 with 0, yet for IPv6 table 100 holds
  // the only default route and so supplies the hop.
  const Case cases[] = {
      {"one default route per family",
       {Default("192.168.1.1", 2)},
       {Default("fe80::1", 2)},
       {.v4 = H(2, "192.168.1.1"), .v6 = H(2, "fe80::1")}},
      {"the tunnel's default route is ignored even when preferred",
       {Default("10.255.83.1", 4, 0), Default("192.168.1.1", 3, 600)},
       {Default6("", 4)},
       {.v4 = H(3, "192.168.1.1")}},
      {"loopback, down and unknown interfaces are skipped",
       {Default("127.0.0.1", 1), Default("10.0.0.1", 6), Default("10.0.0.1", 99),
        Default("192.168.1.1", 3, 900)},
       {},
       {.v4 = H(3, "192.168.1.1")}},
      {"a route without gateway needs a point-to-point interface",
       {Default("", 2), Default("", 5, 10)},
       {Default6("", 2)},
       {.v4 = H(5)}},
      {"the lowest metric wins",
       {Default("192.168.1.1", 3, 600), Default("10.1.0.1", 2, 100)},
       {Default("fe80::3", 3, 1024), Default("fe80::2", 2, 256)},
       {.v4 = H(2, "10.1.0.1"), .v6 = H(2, "fe80::2")}},
      {"the main table before a policy table",
       {in_table(Default("10.9.0.1", 3), 100), Default("192.168.1.1", 2, 500)},
       {in_table(Default("fe80::9", 3), 100)},
       {.v4 = H(2, "192.168.1.1"), .v6 = H(3, "fe80::9")}},
      {"routes without carrier and routes that reject are skipped",
       {down(Default("192.168.1.1", 2)), rejecting(Default("", 2)), Default("10.3.0.1", 3, 700)},
       {down(Default("fe80::1", 2))},
       {.v4 = H(3, "10.3.0.1")}},
      {"only default routes count",
       {{.dst = P("0.0.0.0/1"), .gateway = A("192.168.1.1"), .index = 2},
        {.dst = P("10.0.0.0/8"), .gateway = A("192.168.1.1"), .index = 2}},
       {{.dst = P("2000::/3"), .gateway = A("fe80::1"), .index = 2}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseDefaults(kLinks, c.v4, c.v6), c.want);
  }
}

TEST(RouteDefaults, TableReadFailuresFindNothing) {
  sys::FakeRouteTable table;
  table.SetLinks(kLinks);
  table.SetRoutes({Default("192.168.1.1", 2)});
  // Shows that the table does hold a usable default route, so the empty result further down can
  // come only from the failed reads.
  EXPECT_EQ(Defaults(table), (Hops{.v4 = H(2, "192.168.1.1")}));
  table.FailReads(true);
  EXPECT_EQ(Defaults(table), Hops{});
  // A failed read looks the same as a hop that has gone; the caller gets no separate error.
  EXPECT_FALSE(Present(table, H(2, "192.168.1.1")));
}

TEST(RouteDefaults, PresentWantsTheSameInterfaceAndGateway) {
  const std::vector<sys::Route> v4 = {Default("192.168.1.1", 2)};
  const std::vector<sys::Route> v6 = {Default("fe80::1", 3), Default6("", 5)};
  EXPECT_TRUE(HopPresent(kLinks, v4, v6, H(2, "192.168.1.1")));
  EXPECT_TRUE(HopPresent(kLinks, v4, v6, H(3, "fe80::1")));
  // This hop names no family, and its match is the route without gateway in the IPv6 list.
  EXPECT_TRUE(HopPresent(kLinks, v4, v6, H(5)));
  EXPECT_FALSE(HopPresent(kLinks, v4, v6, H(2, "192.168.1.254"))) << "new router address";
  EXPECT_FALSE(HopPresent(kLinks, v4, v6, H(3, "192.168.1.1"))) << "another interface";
  // A missing gateway is no wildcard: the route on interface 2 has one, so the two differ.
  EXPECT_FALSE(HopPresent(kLinks, v4, v6, H(2))) << "a hop without gateway";

  auto links = kLinks;
  links[1].up = false;
  EXPECT_FALSE(HopPresent(links, v4, v6, H(2, "192.168.1.1"))) << "interface down";
  // The route itself is still listed, but without its link it does not count.
  EXPECT_FALSE(HopPresent({}, v4, v6, H(2, "192.168.1.1"))) << "interface gone";
  auto without_carrier = v4;
  without_carrier[0].link_down = true;
  EXPECT_FALSE(HopPresent(kLinks, without_carrier, v6, H(2, "192.168.1.1")));
}

TEST(RouteFor, BuildsOurRoutePerFamily) {
  const Hops both = {.v4 = H(2, "192.168.1.1"), .v6 = H(3, "fe80::1")};
  struct Case {
    const char* prefix;
    Hops hops;
    std::optional<sys::Route> want;
  };
  const Case cases[] = {
      {"10.77.1.2/16", both, Ours("10.77.0.0/16", "192.168.1.1", 2)},
      {"203.0.113.9/32", both, Ours("203.0.113.9/32", "192.168.1.1", 2)},
      {"2001:db8::5/128", both, Ours("2001:db8::5/128", "fe80::1", 3)},
      {"2001:db8:1::/64", both, std::nullopt},  // IPv6 only for single addresses
      {"2001:db8::5/128", {.v4 = H(2, "192.168.1.1")}, std::nullopt},
      {"10.77.0.0/16", {.v6 = H(3, "fe80::1")}, std::nullopt},
      {"10.77.0.0/16",
       {.v4 = H(5)},
       sys::Route{.dst = P("10.77.0.0/16"), .index = 5, .protocol = kRouteMark}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(RouteFor(P(c.prefix), c.hops), c.want);
  }
  // An unset prefix gives no route even with hops for both families.
  EXPECT_EQ(RouteFor(base::Prefix{}, both), std::nullopt);
}

TEST(RouteWrite, ExistsAndNotFoundCountAsDone) {
  const auto route = Ours("10.77.0.0/16", "192.168.1.1", 2);
  const struct {
    std::errc error;
    bool done;
  } cases[] = {
      {std::errc::file_exists, true},
      {std::errc::no_such_process, true},
      {std::errc::operation_not_permitted, false},
      {std::errc::network_unreachable, false},
  };
  for (const auto& c : cases) {
    // Both errors count as done in both directions, so "exists" on a delete and "not found" on an
    // add pass as well.
    for (const bool add : {true, false}) {
      // A new table each time, so that a failure set for one error does not reach the next pass.
      sys::FakeRouteTable table;
      table.FailWrites(route.dst, std::make_error_code(c.error));
      const auto got = Write(table, add, route);
      // A `got` that tests false means done; any other error must come back unchanged, as checked
      // below.
      EXPECT_EQ(!got, c.done) << std::make_error_code(c.error).message()
                              << (add ? " on add" : " on delete");
      if (!c.done) {
        EXPECT_EQ(got, std::make_error_code(c.error));
      }
    }
  }
}

TEST(PurgeRoutes, DeletesEveryMarkedRouteAndOnlyThose) {
  sys::FakeRouteTable table;
  // Shares gateway and interface with the marked routes and differs in protocol, so only the mark
  // can save it from the purge.
  const auto foreign =
      sys::Route{.dst = P("10.99.0.0/16"), .gateway = A("192.168.1.1"), .index = 2, .protocol = 4};
  // Placed between two other marked routes: the delete after it shows that a failure does not end
  // the purge.
  const auto stuck = Ours("10.66.0.0/16", "192.168.1.1", 2);
  table.SetRoutes({Default("192.168.1.1", 2), Ours("10.88.0.0/16", "192.168.1.1", 2), stuck,
                   foreign, Ours("2001:db8::9/128", "fe80::1", 3)});
  table.FailWrites(stuck.dst, std::make_error_code(std::errc::operation_not_permitted));
  PurgeRoutes(table);
  // The fake logs attempts, not successes, so the stuck route shows up here and is still in the
  // table below.
  EXPECT_THAT(table.Writes(), ElementsAre("delete 10.88.0.0/16 via 192.168.1.1 dev 2 proto 211",
                                          "delete 10.66.0.0/16 via 192.168.1.1 dev 2 proto 211",
                                          "delete 2001:db8::9/128 via fe80::1 dev 3 proto 211"));
  EXPECT_THAT(table.RoutesNow(), UnorderedElementsAre(Default("192.168.1.1", 2), stuck, foreign));
}

class RoutesTest : public ::testing::Test {
 protected:
  // Also called by hand between the cases of one test, to put links and routes back to this state.
  void SetUp() override {
    table_.SetLinks(kLinks);
    table_.SetRoutes({Default("192.168.1.1", 2), Default("fe80::1", 2)});
  }

  // Replaces the default routes, keeping every other route.
  void SetDefaults(std::vector<sys::Route> defaults) {
    auto routes = table_.RoutesNow();
    // An empty list therefore leaves no default route at all, while marked routes and those of
    // others stay.
    std::erase_if(routes, [](const sys::Route& r) { return r.IsDefault(); });
    routes.insert(routes.end(), defaults.begin(), defaults.end());
    table_.SetRoutes(std::move(routes));
  }

  // Keeps the table's order, which lets tests compare with ElementsAre.
  std::vector<sys::Route> OursNow() const {
    std::vector<sys::Route> out;
    for (const auto& r : table_.RoutesNow()) {
      if (r.protocol == kRouteMark) out.push_back(r);
    }
    return out;
  }

  // The callback holds a pointer to the fixture and must not run once the fixture is gone.
  std::function<void()> Counter() {
    return [this] { ++changes_; };
  }

  sys::FakeRouteTable table_;
  base::ManualTimers timers_;
  // Declared after the table and the timers it refers to, so it is built after them and destroyed
  // before them.
  Routes routes_{table_, timers_};
  std::atomic<int> changes_ = 0;
};

TEST_F(RoutesTest, SetReplacesOurRoutesAndEmptyRemovesThem) {
  const auto foreign =
      sys::Route{.dst = P("10.99.0.0/16"), .gateway = A("192.168.1.1"), .index = 2, .protocol = 4};
  auto routes = table_.RoutesNow();
  routes.push_back(foreign);
  routes.push_back(Ours("10.88.0.0/16", "192.168.1.9", 3));  // an earlier process's
  table_.SetRoutes(routes);

  routes_.Set({P("203.0.113.9/32"), P("10.77.1.2/16"), P("2001:db8::5/128"), P("2001:db8:1::/64")},
              {});
  // The leftover goes first, deleted with its own gateway and interface rather than the current
  // ones. The adds then follow the order of the list. Four prefixes give three adds, because
  // RouteFor has no route for the IPv6 /64.
  EXPECT_THAT(table_.Writes(), ElementsAre("delete 10.88.0.0/16 via 192.168.1.9 dev 3 proto 211",
                                           "add 203.0.113.9/32 via 192.168.1.1 dev 2 proto 211",
                                           "add 10.77.0.0/16 via 192.168.1.1 dev 2 proto 211",
                                           "add 2001:db8::5/128 via fe80::1 dev 2 proto 211"));
  EXPECT_EQ(table_.Watching(), 1);

  table_.ClearWrites();
  routes_.Set({P("203.0.113.10/32")}, {});
  EXPECT_THAT(OursNow(), ElementsAre(Ours("203.0.113.10/32", "192.168.1.1", 2)));
  EXPECT_EQ(table_.Watching(), 1) << "the earlier follower stopped";

  // An empty list removes the marked routes and also ends the watch, since nothing is left to
  // follow.
  routes_.Set({}, {});
  EXPECT_THAT(OursNow(), IsEmpty());
  EXPECT_EQ(table_.Watching(), 0);
  EXPECT_THAT(table_.RoutesNow(), ::testing::Contains(foreign));
}

TEST_F(RoutesTest, OnlyATunnelDefaultRouteInstallsNothing) {
  // Removes the fixture's IPv6 default route as well, so neither prefix has a hop to go through.
  SetDefaults({Default("10.255.83.1", 4)});
  routes_.Set({P("203.0.113.9/32"), P("2001:db8::5/128")}, {});
  EXPECT_THAT(OursNow(), IsEmpty());
}

TEST_F(RoutesTest, AWriteThatFailsIsSkippedAndTheRestGoIn) {
  // 10.1.0.0/16 is there already as someone else's route: the add finds it and moves on.
  auto routes = table_.RoutesNow();
  routes.push_back({.dst = P("10.1.0.0/16"), .gateway = A("192.168.1.1"), .index = 2});
  table_.SetRoutes(routes);
  table_.FailWrites(P("10.2.0.0/16"), std::make_error_code(std::errc::no_buffer_space));
  // Three outcomes in a row: the route exists, the write fails, the write succeeds. All three adds
  // must be tried.
  routes_.Set({P("10.1.0.0/16"), P("10.2.0.0/16"), P("10.3.0.0/16")}, {});
  EXPECT_THAT(table_.Writes(), ElementsAre("add 10.1.0.0/16 via 192.168.1.1 dev 2 proto 211",
                                           "add 10.2.0.0/16 via 192.168.1.1 dev 2 proto 211",
                                           "add 10.3.0.0/16 via 192.168.1.1 dev 2 proto 211"));
  // The route found in place keeps its own protocol, so it does not become ours and a later purge
  // leaves it alone.
  EXPECT_THAT(OursNow(), ElementsAre(Ours("10.3.0.0/16", "192.168.1.1", 2)));
  EXPECT_EQ(table_.Watching(), 1);
}

TEST_F(RoutesTest, WithoutASubscriptionTheRoutesStayUnwatched) {
  table_.FailWatch(true);
  routes_.Set({P("203.0.113.9/32")}, Counter());
  // A failed subscription does not undo the routes; it only means that no follower and no timer
  // run.
  EXPECT_EQ(OursNow().size(), 1u);
  EXPECT_EQ(table_.Watching(), 0);
  EXPECT_EQ(timers_.Pending(), 0u);
}

TEST_F(RoutesTest, TenChangesLeadToOneCheckTwoSecondsAfterTheLast) {
  routes_.Set({P("203.0.113.9/32")}, Counter());
  // Without this the check would find the hop in place and report nothing, whatever its timing.
  SetDefaults({Default("fe80::1", 2)});  // the IPv4 default route has gone
  // Notifications come at 0, 100, ... 900 ms and each restarts the wait, so the check is due at
  // 900 + 2000 = 2900 ms.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(table_.Notify());
    timers_.Advance(100ms);
  }
  // The last change came at 900 ms; now is 1000 ms.
  EXPECT_EQ(timers_.Pending(), 1u);
  // Takes the clock to 2899 ms, one millisecond short; the next step reaches 2900 ms.
  timers_.Advance(1899ms);
  EXPECT_EQ(changes_, 0);
  timers_.Advance(1ms);
  EXPECT_EQ(changes_, 1);
  // The IPv4 default route is still missing, but without a new notification it is not reported
  // again.
  timers_.Advance(1h);
  EXPECT_EQ(changes_, 1);
}

TEST_F(RoutesTest, ACheckWithTheDefaultRoutesInPlaceReportsNothing) {
  routes_.Set({P("203.0.113.9/32"), P("2001:db8::5/128")}, Counter());
  // An unrelated change: a route of someone else's comes.
  auto routes = table_.RoutesNow();
  routes.push_back({.dst = P("10.99.0.0/16"), .gateway = A("192.168.1.1"), .index = 2});
  table_.SetRoutes(routes);
  ASSERT_TRUE(table_.Notify());
  // Read after Notify and before the clock moves, so a higher count comes from the check itself.
  // No report alone would also fit a check that never ran.
  const int reads = table_.Reads();
  timers_.Advance(kSettle);
  EXPECT_GT(table_.Reads(), reads) << "the check ran";
  EXPECT_EQ(changes_, 0);
}

TEST_F(RoutesTest, WhatCountsAsTheDefaultRouteGone) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // Both hops are followed, and losing either one is enough. The last case keeps both gateway
  // addresses and changes only the interface, which counts as gone too.
  const Case cases[] = {
      {"the router got a new address on the same interface",
       [this] {
         SetDefaults({Default("192.168.1.254", 2), Default("fe80::1", 2)});
       }},
      {"the interface went down",
       [this] {
         auto links = kLinks;
         links[1].up = false;
         table_.SetLinks(links);
       }},
      {"only the IPv6 default route went", [this] { SetDefaults({Default("192.168.1.1", 2)}); }},
      {"the default route moved to another interface",
       [this] {
         SetDefaults({Default("192.168.1.1", 3), Default("fe80::1", 3)});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case: links and routes are replaced, including the marked routes it left
    // behind.
    SetUp();
    changes_ = 0;
    routes_.Set({P("203.0.113.9/32"), P("2001:db8::5/128")}, Counter());
    c.change();
    ASSERT_TRUE(table_.Notify());
    timers_.Advance(kSettle);
    EXPECT_EQ(changes_, 1);
  }
}

TEST_F(RoutesTest, AStoppedFollowerChecksNothing) {
  routes_.Set({P("203.0.113.9/32")}, Counter());
  // Makes sure that the pending check would have something to report if it still ran.
  SetDefaults({});
  ASSERT_TRUE(table_.Notify());
  // Comes while the settling timer is pending. Stopping has to cancel that timer, not just the
  // subscription, and the callback passed with an empty list goes unused.
  routes_.Set({}, Counter());
  timers_.Advance(1h);
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(timers_.Pending(), 0u);
}

TEST_F(RoutesTest, TheCallbackMayApplyTheRoutesAgain) {
  // As the session does: a change re-applies the same list through the new gateway.
  std::function<void()> again = [&] {
    ++changes_;
    // Runs inside the callback of the follower it replaces, so stopping that follower must not
    // wait for its callback to return.
    routes_.Set({P("203.0.113.9/32")}, again);
  };
  routes_.Set({P("203.0.113.9/32")}, again);
  SetDefaults({Default("192.168.1.254", 2)});
  ASSERT_TRUE(table_.Notify());
  timers_.Advance(kSettle);
  EXPECT_EQ(changes_, 1);
  EXPECT_THAT(OursNow(), ElementsAre(Ours("203.0.113.9/32", "192.168.1.254", 2)));
  EXPECT_EQ(table_.Watching(), 1);

  // The new follower watches the new gateway.
  SetDefaults({Default("192.168.1.1", 2)});
  ASSERT_TRUE(table_.Notify());
  timers_.Advance(kSettle);
  EXPECT_EQ(changes_, 2);
  EXPECT_THAT(OursNow(), ElementsAre(Ours("203.0.113.9/32", "192.168.1.1", 2)));
  // The callback refers to the local `again`, so the follower has to stop before this test body
  // ends.
  routes_.Set({}, {});
}

}  // namespace
}  // namespace maccore
