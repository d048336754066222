// The route owner against the kernel, inside a network namespace of the test's own whose
// default routes go through a veth link: routes, their mark, the purge and the follower.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include <nlohmann/json.hpp>

#include "helper/sys/netns.h"
#include "maccore/routes.h"
#include "sys/netlink.h"
#include "sys/runner.h"

namespace maccore {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testnet::Ip;

// Runs the route functions against a real kernel table, in a namespace that the suite builds once
// and all its tests share. The code under test works through netlink, while the ip program makes
// changes and shows results independently of it. The suite enters the namespace before any test
// object exists, because a netlink socket belongs to the namespace it is opened in. Since the
// table is shared, each test has to put back what it changed; TearDown removes only the routes
// that carry our mark.
const std::string kPid = std::to_string(::getpid());
// Linux allows 15 characters in an interface name. A pid has at most 7 digits, so the peer's name,
// with its extra "p", stays within 10.
const std::string kLink = "rt" + kPid;
const std::string kMark = std::to_string(kRouteMark);

// A and P dereference the parse result unchecked, so they are only for literals known to be valid.
base::Addr A(const char* text) { return *base::Addr::Parse(text); }
base::Prefix P(const char* text) { return *base::Prefix::Parse(text); }

class RoutesKernel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (::geteuid() != 0) return;
    ns_ = std::make_unique<testnet::Netns>("tolvo-rt-" + kPid);
    const std::string& n = ns_->Name();
    // Both ends of the link stay inside: the gateways need only be on it, never answer.
    ready_ = ns_->Ok() &&
             Ip({"-n", n, "link", "add", kLink, "type", "veth", "peer", "name", kLink + "p"}) &&
             Ip({"-n", n, "addr", "add", "198.51.100.1/24", "dev", kLink}) &&
             Ip({"-n", n, "addr", "add", "fd00:77::1/64", "dev", kLink, "nodad"}) &&
             Ip({"-n", n, "link", "set", kLink, "up"}) &&
             Ip({"-n", n, "link", "set", kLink + "p", "up"}) &&
             Ip({"-n", n, "route", "add", "default", "via", "198.51.100.2"}) &&
             Ip({"-n", n, "-6", "route", "add", "default", "via", "fd00:77::2"}) && ns_->Enter();
    // Looked up after entering, since interface indexes belong to a namespace and the link does
    // not exist outside this one.
    if (ready_) index_ = static_cast<int>(::if_nametoindex(kLink.c_str()));
  }

  static void TearDownTestSuite() { ns_.reset(); }

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ASSERT_TRUE(ready_) << "the test network could not be built";
    ASSERT_GT(index_, 0);
  }

  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped or failed. Without this condition the
    // purge would then run on the host's own routing table.
    if (ready_) PurgeRoutes(table_);
  }

  // Our routes as ip shows them: "<dst> via <gateway> dev <name>".
  static std::vector<std::string> Shown(const std::string& family, const std::string& proto) {
    const auto text =
        testnet::IpOutput({"-n", ns_->Name(), "-j", family, "route", "show", "proto", proto});
    std::vector<std::string> out;
    // No output at all is not valid JSON, so it is read as an empty list.
    for (const auto& r : nlohmann::json::parse(text.empty() ? "[]" : text)) {
      out.push_back(r.value("dst", "?") + " via " + r.value("gateway", "-") + " dev " +
                    r.value("dev", "?"));
    }
    return out;
  }

  static inline std::unique_ptr<testnet::Netns> ns_;
  static inline bool ready_ = false;
  static inline int index_ = 0;

  sys::Netlink table_;
};

TEST_F(RoutesKernel, TheDefaultRoutesAreReadFromTheKernel) {
  EXPECT_EQ(Defaults(table_),
            (Hops{.v4 = Hop{index_, A("198.51.100.2")}, .v6 = Hop{index_, A("fd00:77::2")}}));
  EXPECT_TRUE(Present(table_, {index_, A("198.51.100.2")}));
  // Same link, other gateway: the interface alone is not enough for a match.
  EXPECT_FALSE(Present(table_, {index_, A("198.51.100.3")}));
}

TEST_F(RoutesKernel, RoutesGoThroughTheDefaultGatewaysWithOurMark) {
  base::ManualTimers timers;
  Routes routes(table_, timers);
  routes.Set({P("203.0.113.9/32"), P("10.77.1.2/16"), P("2001:db8::5/128"), P("2001:db8:1::/64")},
             {});
  EXPECT_THAT(Shown("-4", kMark),
              UnorderedElementsAre("203.0.113.9 via 198.51.100.2 dev " + kLink,
                                   "10.77.0.0/16 via 198.51.100.2 dev " + kLink));
  EXPECT_THAT(Shown("-6", kMark), UnorderedElementsAre("2001:db8::5 via fd00:77::2 dev " + kLink));

  routes.Set({}, {});
  EXPECT_THAT(Shown("-4", kMark), IsEmpty());
  EXPECT_THAT(Shown("-6", kMark), IsEmpty());
}

TEST_F(RoutesKernel, ExistsAndNotFoundAreTheKernelsAnswersAndCountAsDone) {
  const sys::Route route{.dst = P("10.55.0.0/16"),
                         .gateway = A("198.51.100.2"),
                         .index = index_,
                         .protocol = kRouteMark};
  // Add and Delete return an error code, so false means success. The second Add and the second
  // Delete show the kernel's raw answers, and Write turns those same two into success, which makes
  // repeating a change harmless.
  EXPECT_FALSE(table_.Add(route));
  EXPECT_EQ(table_.Add(route), std::errc::file_exists);
  EXPECT_FALSE(Write(table_, true, route));
  EXPECT_FALSE(table_.Delete(route));
  EXPECT_EQ(table_.Delete(route), std::errc::no_such_process);
  EXPECT_FALSE(Write(table_, false, route));
}

TEST_F(RoutesKernel, PurgeRemovesOurMarkedRoutesAndNothingElse) {
  const std::string& n = ns_->Name();
  // Left by an earlier process, and routes of others: one static, one of another daemon.
  ASSERT_TRUE(Ip({"-n", n, "route", "add", "10.88.0.0/16", "via", "198.51.100.2", "proto", kMark}));
  ASSERT_TRUE(
      Ip({"-n", n, "-6", "route", "add", "2001:db8::88/128", "via", "fd00:77::2", "proto", kMark}));
  ASSERT_TRUE(
      Ip({"-n", n, "route", "add", "10.99.0.0/16", "via", "198.51.100.2", "proto", "static"}));
  ASSERT_TRUE(Ip({"-n", n, "route", "add", "10.98.0.0/16", "via", "198.51.100.2", "proto", "212"}));

  PurgeRoutes(table_);
  EXPECT_THAT(Shown("-4", kMark), IsEmpty());
  EXPECT_THAT(Shown("-6", kMark), IsEmpty());
  EXPECT_THAT(Shown("-4", "static"),
              UnorderedElementsAre("10.99.0.0/16 via 198.51.100.2 dev " + kLink));
  EXPECT_THAT(Shown("-4", "212"),
              UnorderedElementsAre("10.98.0.0/16 via 198.51.100.2 dev " + kLink));
  // ip marks a route added without a proto as boot, which is how the suite's default route was
  // made.
  EXPECT_FALSE(Shown("-4", "boot").empty()) << "the default route stays";

  // TearDown would leave these two, as they do not carry our mark.
  testnet::IpQuietly({"-n", n, "route", "del", "10.99.0.0/16"});
  testnet::IpQuietly({"-n", n, "route", "del", "10.98.0.0/16"});
}

TEST_F(RoutesKernel, ChangesLostToAFullQueueStillCountAsChanges) {
  // The subscription has to exist before the batch runs, or there would be no queue to overflow.
  auto events = table_.Watch();
  ASSERT_NE(events, nullptr);
  // Far more change messages than the socket's queue holds, while nobody reads them.
  std::string batch;
  for (int i = 0; i < 4000; ++i) {
    // Splitting by 250 keeps every address distinct and valid: i = 3999 gives 10.60.15.249.
    batch += "route add 10.60." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
             "/32 via 198.51.100.2 proto 212\n";
  }
  sys::ProcessRunner runner;
  auto r = runner.Run({.program = testnet::kIp,
                       .args = {"-n", ns_->Name(), "-batch", "-"},
                       .input = batch,
                       .timeout = 60s});
  ASSERT_TRUE(r && r->Ok()) << (r ? r->Combined() : r.error().text);

  // The first read meets the overflow: a change, not the end of the subscription.
  EXPECT_TRUE(events->Next());
  EXPECT_TRUE(events->Next());
  // After Close, Next returns false instead of waiting for another change.
  events->Close();
  EXPECT_FALSE(events->Next());
  testnet::IpQuietly({"-n", ns_->Name(), "route", "flush", "proto", "212"});
}

TEST_F(RoutesKernel, TheFollowerReportsANewGatewayAndNothingElse) {
  const std::string& n = ns_->Name();
  // Two clocks are in play: kernel events arrive in real time, hence the waits of up to 5 s, while
  // the settling time passes only when the test calls Advance.
  base::ManualTimers timers;
  Routes routes(table_, timers);
  std::atomic<int> changes = 0;
  routes.Set({P("203.0.113.9/32"), P("2001:db8::5/128")}, [&] { ++changes; });

  // A change that leaves the default routes alone: a check, and nothing to report.
  ASSERT_TRUE(Ip({"-n", n, "route", "add", "10.97.0.0/16", "via", "198.51.100.2"}));
  ASSERT_TRUE(timers.WaitForPending(1, 5s)) << "no change event arrived";
  timers.Advance(kSettle);
  EXPECT_EQ(changes, 0);

  // The router's new address on the same link.
  ASSERT_TRUE(Ip({"-n", n, "route", "replace", "default", "via", "198.51.100.3"}));
  // The earlier Advance used up the first timer, so a pending one here must come from the replaced
  // default route.
  ASSERT_TRUE(timers.WaitForPending(1, 5s)) << "no change event arrived";
  EXPECT_EQ(changes, 0) << "not before the changes settle";
  timers.Advance(kSettle);
  EXPECT_EQ(changes, 1);

  // Dropping the callback first keeps the restored gateway below from being reported. The restore
  // itself matters because other tests in the suite expect 198.51.100.2.
  routes.Set({}, {});
  testnet::IpQuietly({"-n", n, "route", "del", "10.97.0.0/16"});
  EXPECT_TRUE(Ip({"-n", n, "route", "replace", "default", "via", "198.51.100.2"}));
}

}  // namespace
}  // namespace maccore
