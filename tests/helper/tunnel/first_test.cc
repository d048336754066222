// The first connection with the automatic choice between normal and stealth servers, the
// on-demand retry and the per-network kinds, on a clock the test drives.
#include <gtest/gtest.h>

#include "service_harness.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;
using hosts::testing::Reply;
using hosts::testing::Seen;
using testing::Answer;
using testing::Fixture;
using testing::StealthAnswer;
using Engines = std::vector<std::string>;

constexpr char kNetwork[] = "wifi|AS3320";

// A normal record with WireGuard and the xhttp part; the service's stealth record has
// only the raw part, so the fake core can let one carry and not the other.
std::string NormalAnswer() {
  return Answer([](auto& v) {
    v.erase("xray");
    v["protocolOrder"] = json::Value::array();
    v["protocolOrder"].push_back({{"protocol", "wireguard"}});
    v["protocolOrder"].push_back({{"protocol", "vless-reality"}, {"transport", "xhttp"}});
  });
}

ipc::Start MakeStart(std::optional<ipc::Auto> automatic, const std::string& config) {
  auto start = *json::Decode<ipc::Start>(Fixture("ipc/start-minimal.json"));
  start.prefs.kill_switch = false;
  start.networks = {{"wifi", "AS3320"}};
  start.automatic = std::move(automatic);
  start.config = json::Raw{config};
  return start;
}

ipc::Auto Automatic(bool move_back, std::string dead_stealth = "") {
  ipc::Auto a;
  a.stealth = "de-fra-s";
  a.move_back = move_back;
  a.dead_stealth = std::move(dead_stealth);
  return a;
}

Reply Stealth() { return {.body = StealthAnswer()}; }
Reply Code(const std::string& code) {
  return {.status = 409, .body = R"({"error":{"code":")" + code + R"("}})"};
}

class FirstTest : public testing::ServiceHarness {
 protected:
  // The service answers connect requests in turn from `replies` (the last one repeats).
  void Service(std::vector<Reply> replies) {
    served_ = 0;
    Serve([this, replies](const Seen&) {
      std::lock_guard lock(served_mu_);
      return replies[std::min(served_++, replies.size() - 1)];
    });
  }

  std::string First(const ipc::Start& start) {
    return Run<std::string>(start,
                            [](Connection& s, const base::Context& ctx) { return s.first(ctx); });
  }

  std::optional<proto::NetKind> Entry(const ipc::Batch& b) {
    if (!b.kinds) return std::nullopt;
    return proto::Get(*b.kinds, kNetwork, Now());
  }

 private:
  std::mutex served_mu_;
  std::size_t served_ = 0;
};

TEST_F(FirstTest, AutomaticStartFallsBackToStealthOnASteadyNetwork) {
  Service({Stealth()});
  core.carries = {"xray raw"};
  EXPECT_EQ(First(MakeStart(Automatic(false), NormalAnswer())), "");

  EXPECT_EQ(core.Engines(), (Engines{"wireguard", "xray xhttp", "xray raw"}));
  const auto seen = Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body,
            R"({"countryCode":"DE","deviceId":"dev-1","kind":"stealth","locationId":"de-fra-s"})");
  const auto state = State();
  EXPECT_EQ(state.kind, "stealth");
  EXPECT_EQ(state.location_id, "de-fra-s");
  EXPECT_EQ(state.protocol, "vless-reality");
  EXPECT_TRUE(road->connection().changed());

  const auto batch = TakeBatch();
  EXPECT_EQ(batch.notice, "AUTO_STEALTH");
  ASSERT_EQ(batch.configs.size(), 1u);
  EXPECT_EQ(batch.configs[0].text, StealthAnswer());
  const auto entry = Entry(batch);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, "stealth");
  EXPECT_EQ(entry->used, Now());
  // The normal attempts are automatic rows (the fallback after them), the stealth one not.
  ASSERT_EQ(batch.reports.size(), 3u);
  EXPECT_FALSE(batch.reports[0].automatic);
  EXPECT_FALSE(batch.reports[1].automatic);
  EXPECT_TRUE(batch.reports[2].automatic);
  // The session's own record carries the new list too.
  EXPECT_EQ(board().records().first->kinds, *batch.kinds);
}

// "Forget all networks" reaches the session as an empty list; the session's own older
// list, waiting in a batch whether handed out or not, must not bring them back.
class ForgetTest : public FirstTest {
 protected:
  void Check(bool handedOut) {
    Service({Stealth()});
    core.carries = {"xray raw"};
    ASSERT_EQ(First(MakeStart(Automatic(false), NormalAnswer())), "");
    std::string id;
    if (handedOut) {
      const auto out = State();
      ASSERT_TRUE(out.batch && out.batch->kinds);
      id = out.batch->id;
    }
    auto forget = Op("update");
    forget.update = ipc::Update{.kinds = proto::Kinds{}};
    EXPECT_EQ(session->Handle("501", 100, forget).error, "");
    EXPECT_TRUE(board().records().first->kinds.empty());

    const auto s = State();
    ASSERT_TRUE(s.batch);
    if (handedOut) {
      EXPECT_EQ(s.batch->id, id);
    }
    EXPECT_FALSE(s.batch->kinds.has_value());
    EXPECT_EQ(s.batch->notice, "AUTO_STEALTH");  // the rest of the batch stays
  }
};

TEST_F(ForgetTest, AnUpdatedKindsListDropsTheListWaitingInTheBatch) { Check(false); }
TEST_F(ForgetTest, AnUpdatedKindsListDropsTheListInTheBatchHandedOut) { Check(true); }

TEST_F(FirstTest, AMoveBackThatMissesItsDeadlineReturnsToStealth) {
  Service({Stealth()});
  core.carries = {"xray raw"};
  // The WireGuard engine takes 10 s to start, so its handshake wait ends at the deadline
  // and the xhttp step is never begun.
  core.starts = {{.takes = 10s}};
  auto start = MakeStart(Automatic(true), NormalAnswer());
  start.kinds = {{.network = kNetwork,
                  .kind = "stealth",
                  .since = Now().Add(-48h),
                  .used = Now().Add(-48h),
                  .backoff = 1}};
  EXPECT_EQ(First(start), "");

  const auto launches = core.Launches();
  ASSERT_EQ(core.Engines(), (Engines{"wireguard", "xray raw"}));
  EXPECT_EQ(launches[1].at.Sub(began), 13s + 2s);  // the deadline, then the steadiness check
  EXPECT_EQ(State().kind, "stealth");
  EXPECT_FALSE(road->connection().changed());

  const auto batch = TakeBatch();
  EXPECT_EQ(batch.notice, "");
  const auto entry = Entry(batch);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, "stealth");
  EXPECT_EQ(entry->backoff, 2);
  EXPECT_EQ(entry->next_normal_try, Now().Add(std::chrono::days{3}));
  ASSERT_EQ(batch.reports.size(), 2u);
  EXPECT_TRUE(batch.reports[0].automatic);  // the move back
  EXPECT_FALSE(batch.reports[1].automatic);
}

TEST_F(FirstTest, ASuccessfulNormalStartWritesTheKindItRunsOn) {
  struct Case {
    const char* name;
    std::optional<ipc::Auto> automatic;
    std::string config;
    std::set<std::string> carries;
    const char* notice;
    const char* kind;  // nullptr: no per-network list in the batch
    bool changed;
  };
  const auto stealth_until = base::Time::FromUnix(1'800'000'000).Add(24h).Unix();
  auto future_stealth = Automatic(false);
  future_stealth.stealth_until = stealth_until;
  const std::vector<Case> cases = {
      {"moved back", Automatic(true), NormalAnswer(), {"wireguard"}, "AUTO_NORMAL", "normal", true},
      {"normal runs, stealth planned until tomorrow",
       future_stealth,
       NormalAnswer(),
       {"wireguard"},
       "",
       "normal",
       false},
      {"a stealth location for a dead normal server",
       Automatic(false, "de-fra-s"),
       NormalAnswer(),
       {"wireguard"},
       "",
       nullptr,
       false},
      {"plain start of a stealth record",
       Automatic(false),
       StealthAnswer(),
       {"xray raw"},
       "",
       "stealth",
       false},
      {"no automatic part", std::nullopt, NormalAnswer(), {"wireguard"}, "", nullptr, false},
  };
  core.handshake_after = 1s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    core.carries = c.carries;
    EXPECT_EQ(First(MakeStart(c.automatic, c.config)), "");
    EXPECT_EQ(road->connection().changed(), c.changed);
    const auto batch = TakeBatch();
    EXPECT_EQ(batch.notice, c.notice);
    EXPECT_TRUE(batch.configs.empty());  // nothing was fetched
    const auto entry = Entry(batch);
    ASSERT_EQ(entry.has_value(), c.kind != nullptr);
    if (!entry) continue;
    EXPECT_EQ(entry->kind, c.kind);
    // A new entry's default kind is stealth while the plan says so: the change is now.
    EXPECT_EQ(entry->since, Now());
    if (std::string(c.notice) == "AUTO_NORMAL") {
      EXPECT_EQ(entry->moved_at, Now());
    }
  }
}

TEST_F(FirstTest, TheStealthFallbackMapsServiceAnswers) {
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    std::string code;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"provision timeout twice", {Code("PROVISION_TIMEOUT")}, "SERVER_UNREACHABLE", 2},
      {"provision timeout, then a record", {Code("PROVISION_TIMEOUT"), Stealth()}, "", 2},
      {"unauthenticated", {Code("UNAUTHENTICATED")}, "TOKEN_INVALID", 1},
      {"no plan", {Code("NO_PLAN")}, "PLAN_EXPIRED", 1},
      {"plan expired", {Code("PLAN_EXPIRED")}, "PLAN_EXPIRED", 1},
      {"account blocked", {Code("ACCOUNT_BLOCKED")}, "ACCOUNT_BLOCKED", 1},
      {"machine full", {Code("MACHINE_FULL")}, "SERVER_UNREACHABLE", 1},
      {"a normal record", {{.body = NormalAnswer()}}, "SERVER_UNREACHABLE", 1},
  };
  core.carries = {"xray raw"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    server.reset();
    Service(c.replies);
    EXPECT_EQ(First(MakeStart(Automatic(false), NormalAnswer())), c.code);
    EXPECT_EQ(Requests().size(), c.requests);
    const auto batch = TakeBatch();
    if (!c.code.empty()) {
      EXPECT_EQ(batch.notice, "");
      EXPECT_FALSE(batch.kinds.has_value());
    }
  }
}

TEST_F(FirstTest, NoFallbackWhereTheFailureSaysNothingAboutNormalServers) {
  struct Case {
    const char* name;
    std::function<void(ipc::Start&)> edit;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"no stealth location", [](auto& s) { s.automatic->stealth.clear(); }, "SERVER_UNREACHABLE"},
      {"no engine started",
       [this](auto& s) {
         core.xray_refusal = "tolvocore: no proxy engine on this system";
         s.config = json::Raw{Answer([](auto& v) {
           v.erase("wireguard");
           v.erase("protocolOrder");
         })};
       },
       "TUNNEL_FAILED"},
      {"the network came back during the attempt",
       [this](auto&) {
         auto fired = std::make_shared<std::atomic<bool>>(false);
         at = [this, fired](base::Time) {
           if (!fired->exchange(true)) Blink();
         };
       },
       "SERVER_UNREACHABLE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    server.reset();
    core.xray_refusal.clear();
    core.online = true;
    at = nullptr;
    Service({Stealth()});
    auto start = MakeStart(Automatic(false), NormalAnswer());
    c.edit(start);
    EXPECT_EQ(First(start), c.code);
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(TakeBatch().kinds.has_value());
  }
}

TEST_F(FirstTest, PinnedNormalReadsTheCurrentNetworksEntry) {
  const auto now = Now();
  struct Case {
    const char* name;
    proto::NetKind entry;
    bool want;
  };
  const Case cases[] = {
      {"normal, pinned", {kNetwork, "normal", now, now, 0, {}, {}, true}, true},
      {"normal, pinned for a while", {kNetwork, "normal", now, now, 0, {}, now.Add(1h)}, true},
      {"normal, pin ran out", {kNetwork, "normal", now, now, 0, {}, now.Add(-1s)}, false},
      {"stealth, pinned", {kNetwork, "stealth", now, now, 0, {}, {}, true}, false},
      {"another network", {"other|other", "normal", now, now, 0, {}, {}, true}, false},
  };
  for (const auto& c : cases) {
    auto start = MakeStart(Automatic(false), NormalAnswer());
    start.kinds = {c.entry};
    EXPECT_EQ(PinnedNormal(start, core, now), c.want) << c.name;
  }
}

// ---- the on-demand retry ----

class RetryTest : public testing::ServiceHarness {
 protected:
  // A normal WireGuard record that never shakes hands unless the test says so.
  ipc::Start OnDemand(bool on = true) {
    auto start = MakeStart(std::nullopt, Fixture("ipc/connect-normal.json"));
    start.prefs.on_demand = on;
    return start;
  }

  std::pair<bool, std::string> Retry(const ipc::Start& start) {
    return Run<std::pair<bool, std::string>>(
        start, [](Connection& s, const base::Context& ctx) { return s.retry(ctx); });
  }

  // When each engine start was asked for, from the retry's beginning.
  std::vector<std::chrono::nanoseconds> Starts() {
    std::vector<std::chrono::nanoseconds> out;
    for (const auto& l : core.Launches()) out.push_back(l.at.Sub(began));
    return out;
  }

  // Runs `fn` once, the first time the clock reaches `offset` from the retry's beginning.
  void Once(std::chrono::nanoseconds offset, std::function<void()> fn) {
    auto fired = std::make_shared<std::atomic<bool>>(false);
    at = [this, offset, fn, fired](base::Time now) {
      if (began.IsZero() || now.Sub(began) < offset || fired->exchange(true)) return;
      fn();
    };
  }
};

TEST_F(RetryTest, WithoutOnDemandTheSessionEndsAtOnce) {
  EXPECT_EQ(Retry(OnDemand(false)), std::make_pair(false, std::string("SERVER_UNREACHABLE")));
  EXPECT_TRUE(core.Launches().empty());
  EXPECT_EQ(Now(), began);
}

TEST_F(RetryTest, ThreeCountedAttemptsAfter15And30Seconds) {
  std::string waiting;
  Once(10s, [&] { waiting = State().status; });
  EXPECT_EQ(Retry(OnDemand()), std::make_pair(false, std::string("SERVER_UNREACHABLE")));
  // Each attempt: 5 s for a handshake that never comes, then 2 s to see the network steady.
  EXPECT_EQ(Starts(),
            (std::vector<std::chrono::nanoseconds>{15s, 15s + 7s + 30s, 15s + 2 * (7s + 30s)}));
  EXPECT_EQ(waiting, "reasserting");
  // The lease ran out meanwhile, and the application was still there.
  const auto calls = core.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "alive 100 501"), calls.end());
}

TEST_F(RetryTest, TheTunnelComesBackOnALaterAttempt) {
  Once(30s, [this] {
    std::lock_guard lock(core.mu);
    core.handshake_after = 0s;
    core.carries = {"wireguard"};
  });
  EXPECT_EQ(Retry(OnDemand()), std::make_pair(true, std::string()));
  EXPECT_EQ(Starts(), (std::vector<std::chrono::nanoseconds>{15s, 52s}));
  EXPECT_EQ(State().protocol, "wireguard");
}

TEST_F(RetryTest, EndsEarlyWhenTheAttemptCannotStartTheAppIsGoneOrOnDemandIsOff) {
  struct Case {
    const char* name;
    std::function<void(ipc::Start&)> setup;
    std::pair<bool, std::string> want;
    std::size_t launches;
  };
  const std::vector<Case> cases = {
      {"no engine starts",
       [](auto& s) {
         s.config = json::Raw{Answer([](auto& v) {
           v.erase("wireguard");
           v.erase("protocolOrder");
         })};
       },
       {false, "TUNNEL_FAILED"},
       2},  // the raw step's engine, once more after its quick failure; no second attempt
      // Seen at the start: the lease runs out during the second wait.
      {"the application is gone", [this](auto&) { core.alive = false; }, {false, ""}, 2},
      {"on-demand turned off during the wait",
       [this](auto&) {
         Once(20s, [this] {
           ipc::Request r = Op("update");
           r.update = ipc::Update{};
           r.update->prefs = board().records().first->prefs;
           r.update->prefs->on_demand = false;
           session->Handle("501", 100, r);
         });
       },
       {false, "SERVER_UNREACHABLE"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    at = nullptr;
    core.launches.clear();
    core.alive = true;
    core.xray_refusal = "tolvocore: no proxy engine on this system";
    auto start = OnDemand();
    c.setup(start);
    EXPECT_EQ(Retry(start), c.want);
    EXPECT_EQ(core.Launches().size(), c.launches);
  }
}

TEST_F(RetryTest, ATryTheMonitorNeverTookIsOverOnceTheTunnelIsBack) {
  core.handshake_after = 0s;
  core.carries = {"wireguard"};
  const auto back = Run<std::pair<bool, std::string>>(
      OnDemand(), [this](Connection& s, const base::Context& ctx) {
        EXPECT_TRUE(board().tries()->TryPut("de-fra"));  // asked for while the monitor still ran
        return s.retry(ctx);
      });
  EXPECT_EQ(back, std::make_pair(true, std::string()));
  EXPECT_FALSE(board().tries()->TryTake()) << "the old try would run in the next monitor";
}

TEST_F(RetryTest, ARerunRequestStartsTheAttemptAtOnce) {
  Once(3s, [this] { board().rerun()->TryPut(true); });
  Retry(OnDemand());
  const auto starts = Starts();
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0], 3s);
}

TEST_F(RetryTest, TimeWithoutANetworkDoesNotCountNorDoFailuresRightAfterItReturns) {
  core.online = false;
  Once(40s, [this] { core.online = true; });
  EXPECT_EQ(Retry(OnDemand()), std::make_pair(false, std::string("SERVER_UNREACHABLE")));
  const auto starts = Starts();
  ASSERT_GT(starts.size(), 3u);
  EXPECT_EQ(starts[0], 40s);  // at once when the network returns
  // A failure seen within 18 ticks of the return (2 s after its 5 s attempt) does not
  // count: only the last three did, and only those are 30 s waits apart.
  const auto n = starts.size();
  EXPECT_LT(starts[n - 4] + 7s, 40s + 180s);
  EXPECT_GE(starts[n - 3] + 7s, 40s + 180s);
  EXPECT_EQ(starts[n - 1] - starts[n - 2], 37s);
  EXPECT_EQ(starts[n - 2] - starts[n - 3], 37s);
  EXPECT_EQ(starts[n - 3] - starts[n - 4], 22s);
}

}  // namespace
}  // namespace tunnel
