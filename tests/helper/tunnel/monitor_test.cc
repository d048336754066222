// The watch over a running tunnel: lease, sleep, network loss, health, rebuilds and their
// limits, fresh credentials, the stealth moves and the entitlement, on a clock the test drives.
#include <gtest/gtest.h>

#include "monitor_harness.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;
using hosts::testing::Reply;
using namespace testing;

class MonitorTest : public MonitorHarness {};

TEST_F(MonitorTest, AWakeFromSleepRenewsTheLeaseAndTheRouteChangeRebuildsOnce) {
  core.alive = false;  // an hour without a request would otherwise end the session
  At(30s, [this] {
    Advance(1h);  // the machine sleeps through the third cycle
    RoutesChanged();
    RoutesChanged();  // two pokes, one rebuild
  });
  EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), "");

  const auto wake = 1h + 30s;
  EXPECT_EQ(Launches(), (Times{0s, wake + 10s}));
  // The lease runs from the wake: the first cycle more than 60 s after it ends quietly.
  EXPECT_EQ(ended_at_, wake + 70s);
  const auto calls = core.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "alive 100 501"), 1);
  EXPECT_TRUE(Asked(kEntitlementPath).empty());
  const auto out = Drain();
  EXPECT_EQ(out.stop_reason, "");
  EXPECT_TRUE(out.notices.empty());
  EXPECT_FALSE(State().blocked);  // a quiet end raises no block, kill switch or not
}

TEST_F(MonitorTest, AWatcherLookHeldUpAfterReadingTheClockIsNoWake) {
  // From 10 s on, the watcher's task is held up right after it reads the clock, until the
  // session's task could have looked through more than two ticks (or a moment has passed).
  const auto test_thread = std::this_thread::get_id();
  std::atomic<bool> armed{false};
  std::atomic<int> held{0};  // 0: not yet, 1: held up, 2: let go
  base::Time held_at;        // written before `held` becomes 1
  read_elsewhere = [&](base::Time t) {
    if (!armed || std::this_thread::get_id() == test_thread) return;
    int expected = 0;
    if (!held.compare_exchange_strong(expected, -1)) return;
    held_at = t;
    held = 1;
    const auto limit = std::chrono::steady_clock::now() + 200ms;
    while (Now().Sub(t) < 35s && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(100us);
    }
    held = 2;
  };
  // Once the clock is past the hold, the session's task waits for the watcher's look to end.
  Every([&](std::chrono::nanoseconds) {
    if (held != 1 || Now().Sub(held_at) < 35s) return;
    while (held != 2) std::this_thread::sleep_for(100us);
    std::this_thread::sleep_for(20ms);
  });
  base::Time stable_before;
  base::Time stable_after;
  At(10s, [&] {
    stable_before = State().stable_since;
    armed = true;
    const auto limit = std::chrono::steady_clock::now() + 2s;
    while (held == 0 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(100us);
    }
  });
  At(95s, [&] { stable_after = State().stable_since; });
  At(100s, [this] { Stop(); });
  EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), "");

  EXPECT_EQ(held, 2);
  // No look saw a gap: the network never came back, so the tunnel never became stable anew.
  EXPECT_FALSE(stable_before.IsZero());
  EXPECT_EQ(stable_after, stable_before);
  EXPECT_EQ(Launches().size(), 1u);
}

TEST_F(MonitorTest, TheOwnersApplicationGoneForTheLeaseEndsTheSessionQuietly) {
  struct Case {
    const char* name;
    bool polls;  // the application keeps asking for the state
    std::string code;
    std::chrono::nanoseconds ends;
  };
  const Case cases[] = {
      {"gone", false, "", 70s},  // the first cycle more than 60 s after the start
      {"polling", true, "", 200s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    core.alive = false;
    At(200s, [this] { Stop(); });
    Every([this, polls = c.polls](std::chrono::nanoseconds) {
      if (polls) State();
    });
    EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), c.code);
    EXPECT_EQ(ended_at_, c.ends);
    EXPECT_EQ(Drain().stop_reason, "");
    EXPECT_FALSE(State().blocked);
    EXPECT_EQ(Launches().size(), 1u);
  }
}

TEST_F(MonitorTest, WithoutANetworkTheTunnelIsReassertingAndRecoversWhenItReturns) {
  std::vector<std::pair<std::chrono::nanoseconds, std::string>> statuses;
  At(30s, [this] { core.online = false; });
  At(330s, [this] { core.online = true; });
  At(400s, [this] { Stop(); });
  Every([&](std::chrono::nanoseconds since) { statuses.emplace_back(since, State().status); });
  EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), "");

  ASSERT_FALSE(statuses.empty());
  for (const auto& [since, status] : statuses) {
    // Statuses are read as the clock moves, before the cycle at that time looks.
    const bool offline = since > 30s && since <= 330s;
    EXPECT_EQ(status, offline ? "reasserting" : "connected") << since / 1s << " s";
  }
  // Nothing was rebuilt or asked meanwhile, and nothing after: the network is settling.
  EXPECT_EQ(Launches().size(), 1u);
  EXPECT_TRUE(Asked().empty());
}

TEST_F(MonitorTest, AWireGuardHandshakeOlderThan180SecondsFetchesCredentialsAndRebuilds) {
  std::chrono::nanoseconds asked{};
  std::string status_after;
  Connects({{.body = NormalAnswer()}}, [&] {
    asked = Since();
    ShakeHands();
  });
  At(5s, [this] { FreezeHandshake(); });  // the cycle at 10 s sees the last handshake
  At(300s, [&] {
    status_after = State().status;
    Stop();
  });
  EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), "");

  // Healthy until 180 s after the handshake was first seen (at 10 s); the cycle at 190 s
  // finds it unhealthy and asks for the entitlement outside the tunnel, then for credentials
  // 2 s later, once the network proved steady.
  EXPECT_EQ(asked, 192s);
  EXPECT_EQ(Launches(), (Times{0s, 192s}));
  const auto seen = Asked();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, kEntitlementPath);
  EXPECT_EQ(seen[0].Field("Authorization"), "Device tok-abc");
  EXPECT_EQ(seen[1].target, kConnectPath);
  EXPECT_EQ(seen[1].body,
            R"({"countryCode":"DE","deviceId":"dev-1","kind":"normal","locationId":"nl-ams"})");
  EXPECT_EQ(status_after, "connected");
}

TEST_F(MonitorTest, TheScaleShortensFixedWaitsButNoPeriodCountedInTicks) {
  scale = 10;
  std::chrono::nanoseconds asked{};
  Connects({{.body = NormalAnswer()}}, [&] {
    asked = Since();
    ShakeHands();
  });
  At(5s, [this] { FreezeHandshake(); });
  At(300s, [this] { Stop(); });
  EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), "");

  // The handshake still ages for 180 s and the check still waits for 6 ticks; only the 2 s
  // that tell whether the network is steady shrink.
  EXPECT_EQ(asked, 190s + 200ms);
  EXPECT_EQ(Launches(), (Times{0s, 190s + 200ms}));
}

TEST_F(MonitorTest, ThreeFailedVlessProbesInARowTriggerARebuild) {
  struct Case {
    const char* name;
    std::function<bool(std::chrono::nanoseconds)> carries;  // at that time since the start
    std::chrono::nanoseconds asked;
    std::size_t probes;  // by then, the first connection's included
  };
  const Case cases[] = {
      {"cycles 3, 6 and 9 fail", [](auto since) { return since < 21s; }, 92s, 4},
      {"a success at cycle 9 starts the count again",
       [](auto since) { return since < 21s || (since > 85s && since < 95s); }, 182s, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    std::atomic<bool> fetched{false};
    std::chrono::nanoseconds asked{};
    std::size_t probes = 0;
    Connects({{.body = StealthAnswer()}}, [&] {
      asked = Since();
      probes = core.Probes().size();
      fetched = true;
      Carry({"xray raw"});
    });
    Every([&](std::chrono::nanoseconds since) {
      if (!fetched)
        Carry(c.carries(since) ? std::set<std::string>{"xray raw"} : std::set<std::string>{});
    });
    At(250s, [this] { Stop(); });
    EXPECT_EQ(Monitor(MakeStart(StealthAnswer())), "");
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(probes, c.probes);
    EXPECT_EQ(Launches(), (Times{0s, c.asked}));
  }
}

TEST_F(MonitorTest, RebuildsEndTheSessionOnlyOnceTheirFailuresCount) {
  struct Case {
    const char* name;
    std::string config;
    std::function<void()> breaks;  // at 25 s, after which the route follower pokes
    bool unsteady;                 // the network drops for a moment during every start
    std::string code;
    Times launches;  // empty: only count them
  };
  const std::vector<Case> cases = {
      // WireGuard waits 5 s for a handshake that never comes. The first two failures
      // raise the count; the third is final once the network proves steady (2 s).
      {"steady network", NormalAnswer(), [this] { FreezeHandshake(); }, false, "SERVER_UNREACHABLE",
       Times{0s, 30s, 45s, 60s}},
      // No engine starts: nothing can come of another try. The start is made twice.
      {"no engine starts", StealthAnswer(),
       [this] {
         std::lock_guard lock(core.mu);
         core.xray_refusal = "tolvocore: no proxy engine on this system";
       },
       false, "TUNNEL_FAILED", Times{0s, 30s, 31s}},
      {"a network that keeps changing", NormalAnswer(), [this] { FreezeHandshake(); }, true, "",
       Times{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    At(25s, [this, &c] {
      c.breaks();
      RoutesChanged();
    });
    std::size_t seen_launches = 1;
    Every([&](std::chrono::nanoseconds since) {
      if (!c.unsteady) return;
      if (since >= 400s) Stop();
      const auto n = core.Launches().size();
      if (n != seen_launches) {
        seen_launches = n;
        Blink();
      }
    });
    EXPECT_EQ(Monitor(MakeStart(c.config)), c.code);
    const auto out = Drain();
    EXPECT_EQ(out.stop_reason, c.code);
    EXPECT_EQ(State().blocked, !c.code.empty());  // the kill switch holds after a stop code
    if (!c.launches.empty()) {
      EXPECT_EQ(Launches(), c.launches);
    } else {
      EXPECT_GE(Launches().size(), 6u);  // rebuilds went on without limit
    }
  }
}

TEST_F(MonitorTest, AnAdapterMissingTwoCyclesInARowIsRebuilt) {
  At(15s, [this] { core.adapter_up = false; });
  At(25s, [this] { core.adapter_up = true; });  // one miss alone: nothing
  At(45s, [this] { core.adapter_up = false; });
  At(65s, [this] { core.adapter_up = true; });  // the rebuilt tunnel has its adapter
  At(100s, [this] { Stop(); });
  EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), "");
  EXPECT_EQ(Launches(), (Times{0s, 60s}));
}

TEST_F(MonitorTest, AStealthSessionWhoseAllowanceIsUsedUpSwitchesToTheNormalFallback) {
  struct Case {
    const char* name;
    std::string fallback;
    std::string code;
  };
  const Case cases[] = {
      {"with a normal fallback", NormalAnswer(), ""},
      {"without a fallback", "", "STEALTH_ALLOWANCE_USED"},
      {"with a stealth record as fallback", StealthAnswer(), "STEALTH_ALLOWANCE_USED"},
  };
  Entitlement(Entitled(true, true));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The service has no normal server for the fallback's location now: the kept record
    // serves.
    Connects({Code(409, "LOCATION_UNAVAILABLE")});
    std::string kind;
    At(310s, [&] {
      kind = State().kind;
      Stop();
    });
    auto start = MakeStart(StealthAnswer());
    if (!c.fallback.empty()) start.fallback = json::Raw{c.fallback};
    EXPECT_EQ(Monitor(start), c.code);
    // The calm tunnel asks after 30 ticks, through the tunnel.
    ASSERT_EQ(Asked(kEntitlementPath).size(), 1u);
    const auto out = Drain();
    if (!c.code.empty()) {
      EXPECT_EQ(ended_at_, 300s);
      EXPECT_EQ(out.stop_reason, c.code);
      EXPECT_TRUE(out.notices.empty());
      continue;
    }
    const auto connects = Asked(kConnectPath);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].body,
              R"({"countryCode":"DE","deviceId":"dev-1","kind":"normal","locationId":"nl-ams"})");
    EXPECT_EQ(Launches(), (Times{0s, 300s}));
    EXPECT_EQ(core.Engines().back(), "wireguard");
    EXPECT_EQ(kind, "normal");
    EXPECT_EQ(out.notices, std::vector<std::string>{"STEALTH_SWITCH"});
  }
}

TEST_F(MonitorTest, ADeadNormalTunnelInAutomaticModeMovesTheNetworkToStealth) {
  struct Case {
    const char* name;
    ipc::Auto automatic;
    std::vector<std::string> notices;
  };
  ipc::Auto fallback;
  fallback.stealth = "de-fra-s";
  // No entry for the network, which counts as stealth for a day yet: the move is told only
  // when the network counted as normal.
  ipc::Auto dead;
  dead.dead_stealth = "de-fra-s";
  dead.stealth_until = Now().Add(24h).Unix();
  const Case cases[] = {
      {"a stealth location to fall back to", fallback, {"AUTO_STEALTH"}},
      {"a stealth location for a dead server, on a stealth network", dead, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Connects({{.body = StealthAnswer()}});
    At(5s, [this] { FreezeHandshake(); });
    At(250s, [this] { Stop(); });
    EXPECT_EQ(Monitor(MakeStart(NormalAnswer(), c.automatic)), "");

    const auto connects = Asked(kConnectPath);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(
        connects[0].body,
        R"({"countryCode":"DE","deviceId":"dev-1","kind":"stealth","locationId":"de-fra-s"})");
    EXPECT_EQ(Launches(), (Times{0s, 192s}));
    EXPECT_EQ(core.Engines().back(), "xray raw");
    const auto out = Drain();
    EXPECT_EQ(out.notices, c.notices);
    ASSERT_TRUE(out.kinds);
    const auto entry = proto::Get(*out.kinds, kNetwork, Now());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, "stealth");
    // The stealth tunnel's report is an automatic row; the first connection's is not.
    ASSERT_EQ(out.reports.size(), 2u);
    EXPECT_FALSE(out.reports[0].automatic);
    EXPECT_TRUE(out.reports[1].automatic);
    EXPECT_EQ(out.reports[1].kind, "stealth");
  }
}

TEST_F(MonitorTest, AfterMovingTheNetworkToStealthTheSessionTriesNoNormalServerOnItsOwn) {
  ipc::Auto automatic;
  automatic.stealth = "de-fra-s";
  automatic.switch_during = true;
  automatic.normal = "nl-ams";
  Connects({{.body = StealthAnswer()}});
  At(5s, [this] { FreezeHandshake(); });
  bool changed = false;
  At(600s, [&] {
    changed = road->connection().changed();
    Stop();
  });
  // The stealth tunnel, up from 192 s, stays idle for far longer than three minutes.
  EXPECT_EQ(Monitor(MakeStart(NormalAnswer(), automatic)), "");

  EXPECT_TRUE(changed);
  EXPECT_EQ(Asked(kConnectPath).size(), 1u);  // the stealth record only
  EXPECT_EQ(Launches(), (Times{0s, 192s}));
  EXPECT_EQ(Drain().notices, std::vector<std::string>{"AUTO_STEALTH"});
}

TEST_F(MonitorTest, FreshCredentialsThatCannotBeHadEndTheSession) {
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    std::string code;
    std::size_t asked;
  };
  const std::vector<Case> cases = {
      {"no answer", {Reply{.drop = true}}, "SERVER_UNREACHABLE", 1},
      {"provision timeout twice", {Code(409, "PROVISION_TIMEOUT")}, "SERVER_UNREACHABLE", 2},
      {"unauthenticated", {Code(401, "UNAUTHENTICATED")}, "TOKEN_INVALID", 1},
      {"no plan", {Code(402, "NO_PLAN")}, "PLAN_EXPIRED", 1},
      {"account blocked", {Code(403, "ACCOUNT_BLOCKED")}, "ACCOUNT_BLOCKED", 1},
      {"machine full", {Code(409, "MACHINE_FULL")}, "MACHINE_FULL", 1},
      {"location unavailable", {Code(409, "LOCATION_UNAVAILABLE")}, "LOCATION_UNAVAILABLE", 1},
      {"another code", {Code(409, "SOMETHING_ELSE")}, "SERVER_UNREACHABLE", 1},
      // Fetched, but the rebuilt tunnel does not come up on a steady network either.
      {"the fresh record does not help", {{.body = NormalAnswer()}}, "SERVER_UNREACHABLE", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Connects(c.replies);
    At(5s, [this] { FreezeHandshake(); });
    EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), c.code);
    EXPECT_EQ(Asked(kConnectPath).size(), c.asked);
    EXPECT_EQ(Drain().stop_reason, c.code);
  }
}

TEST_F(MonitorTest, AnEntitlementThatFailsTheSelfCheckEndsWithItsCode) {
  struct Case {
    const char* name;
    Reply answer;
    std::string code;
  };
  const Case cases[] = {
      {"session revoked", Code(401, "SESSION_REVOKED"), "TOKEN_INVALID"},
      {"unauthenticated", Code(401, "UNAUTHENTICATED"), "TOKEN_INVALID"},
      {"account blocked", Code(403, "ACCOUNT_BLOCKED"), "ACCOUNT_BLOCKED"},
      {"not serving", Entitled(false), "PLAN_EXPIRED"},
      // A calm tunnel shrugs off a service that cannot answer.
      {"internal error", Code(500, "INTERNAL"), ""},
      {"serving", Entitled(true), ""},
  };
  // Tick-based periods follow the tick: a calm tunnel asks after 30 of them.
  tick = 1s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Entitlement(c.answer);
    At(45s, [this] { Stop(); });
    EXPECT_EQ(Monitor(MakeStart(NormalAnswer())), c.code);
    EXPECT_EQ(Asked(kEntitlementPath).size(), 1u);
    EXPECT_EQ(ended_at_, c.code.empty() ? 45s : 30s);
    EXPECT_EQ(Drain().stop_reason, c.code);
    EXPECT_EQ(Launches().size(), 1u);
  }
}

}  // namespace
}  // namespace tunnel
