// Tries of a normal server during a stealth session: asked for by the application, or made
// by the session itself when the stealth tunnel has been idle; on a clock the test drives.
#include <gtest/gtest.h>

#include "monitor_harness.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;
using hosts::testing::Reply;
using testing::Code;
using testing::kConnectPath;
using testing::kNetwork;
using testing::MakeStart;
using testing::NormalAnswer;
using testing::Outcome;
using testing::StealthAnswer;
using Times = testing::MonitorHarness::Times;

class TryTest : public testing::MonitorHarness {
 protected:
  // The application asks to try the normal location; whether the session took the request.
  bool Ask(const std::string& location = "nl-ams") {
    auto r = Op("update");
    r.update = ipc::Update{};
    r.update->attempt = ipc::Try{location};
    return session->Handle("501", 100, r).error.empty();
  }

  // From now on, the network drops for a moment whenever an engine starts.
  void UnsteadyStarts() {
    auto seen = std::make_shared<std::size_t>(core.Launches().size());
    Every([this, seen](std::chrono::nanoseconds) {
      const auto n = core.Launches().size();
      if (n == *seen) return;
      *seen = n;
      Blink();
    });
  }

  void NeverShakeHands() {
    std::lock_guard lock(core.mu);
    core.handshake_after.reset();
  }

  static std::vector<std::string> Outcomes(const Outcome& out) {
    std::vector<std::string> rows;
    for (const auto& r : out.reports) rows.push_back(r.kind + " " + r.protocol + " " + r.outcome);
    return rows;
  }
};

TEST_F(TryTest, AnAskedTryEndsWithTheNoticeItsOutcomeCallsFor) {
  using Rows = std::vector<std::string>;
  const Rows stealth_up = {"stealth vless-reality success"};
  struct Case {
    const char* name;
    std::function<void()> setup;  // after the fixture's defaults, before the session starts
    std::string notice;
    std::string code;
    Times launches;
    std::string kind;  // of the record in use afterwards
    Rows reports;
  };
  const std::vector<Case> cases = {
      {"the normal tunnel works",
       [this] { Connects({{.body = NormalAnswer()}}); },
       "TRY_WORKED",
       "",
       {0s, 30s},
       "normal",
       {stealth_up[0], "normal wireguard success"}},
      {"the normal tunnel never comes up",
       [this] {
         Connects({{.body = NormalAnswer()}});
         At(25s, [this] { NeverShakeHands(); });
       },
       "TRY_FAILED",
       "",
       // 5 s for a handshake, 2 s to see the network steady, then the stealth tunnel again.
       {0s, 30s, 37s},
       "stealth",
       {stealth_up[0], "normal wireguard failure", stealth_up[0]}},
      {"the normal tunnel stops carrying before its probe",
       [this] {
         Connects({{.body = NormalAnswer()}});
         At(35s, [this] { Carry({"xray raw"}); });
       },
       "TRY_FAILED",
       "",
       {0s, 30s, 42s},
       "stealth",
       {stealth_up[0], "normal wireguard success", "normal wireguard failure", stealth_up[0]}},
      {"the normal tunnel fails on an unsteady network",
       [this] {
         Connects({{.body = NormalAnswer()}});
         At(25s, [this] {
           NeverShakeHands();
           UnsteadyStarts();
         });
       },
       "TRY_VOID",
       "",
       // The try gives up at 37 s; the cycle at 47 s takes in the network change, the next
       // one rebuilds the stealth tunnel.
       {0s, 30s, 57s},
       "stealth",
       {stealth_up[0], stealth_up[0]}},
      {"no normal record on a steady network",
       [this] { Connects({Code(409, "LOCATION_UNAVAILABLE")}); },
       "TRY_NOT_FETCHED",
       "",
       {0s},
       "stealth",
       {stealth_up[0]}},
      {"no normal record on an unsteady network",
       [this] { Connects({Code(409, "LOCATION_UNAVAILABLE")}, [this] { Blink(); }); },
       "TRY_VOID",
       "",
       {0s},
       "stealth",
       {stealth_up[0]}},
      {"no network",
       [this] { At(25s, [this] { core.online = false; }); },
       "TRY_VOID",
       "",
       {0s},
       "stealth",
       {stealth_up[0]}},
      {"the device's token is refused",
       [this] { Connects({Code(401, "UNAUTHENTICATED")}); },
       "",
       "TOKEN_INVALID",
       {0s},
       "stealth",
       {stealth_up[0]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Connects({});
    std::atomic<bool> asked{false};
    At(25s, [&] { asked = Ask(); });  // the next cycle takes it at 30 s
    c.setup();
    std::string kind;
    At(100s, [&] {
      kind = State().kind;
      Stop();
    });
    EXPECT_EQ(Monitor(MakeStart(StealthAnswer())), c.code);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Launches(), c.launches);
    const auto out = Drain();
    EXPECT_EQ(out.notices,
              c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
    EXPECT_EQ(Outcomes(out), c.reports);
    if (c.code.empty()) {
      EXPECT_EQ(kind, c.kind);
    }
    // The network's server kind belongs to automatic mode; an asked try leaves it alone.
    EXPECT_FALSE(out.kinds.has_value());
  }
}

TEST_F(TryTest, AWorkingTryRemembersItsStepOnlyOnceItsProbePassed) {
  Connects({{.body = NormalAnswer()}});
  At(25s, [this] { EXPECT_TRUE(Ask()); });
  ipc::State during;
  std::optional<proto::Step> remembered_during;
  At(35s, [&] {
    during = State();
    remembered_during =
        proto::RememberedStep(board().records().first->memory, kNetwork, "normal", Now());
  });
  ipc::State after;
  At(60s, [&] {
    after = State();
    Stop();
  });
  EXPECT_EQ(Monitor(MakeStart(StealthAnswer())), "");

  // While the try runs the replies say so, and say nothing of a stable tunnel.
  EXPECT_TRUE(during.trying);
  EXPECT_EQ(during.status, "reasserting");
  EXPECT_TRUE(during.stable_since.IsZero());
  EXPECT_FALSE(remembered_during.has_value());
  EXPECT_FALSE(after.trying);
  EXPECT_EQ(after.status, "connected");
  EXPECT_FALSE(after.stable_since.IsZero());
  EXPECT_EQ(after.kind, "normal");
  EXPECT_EQ(proto::RememberedStep(after.memory, kNetwork, "normal", Now()),
            std::optional<proto::Step>(proto::WireGuardStep()));
  // The try fetched its record through the running stealth tunnel.
  ASSERT_EQ(Asked(kConnectPath).size(), 1u);
  EXPECT_EQ(Asked(kConnectPath)[0].body,
            R"({"countryCode":"DE","deviceId":"dev-1","kind":"normal","locationId":"nl-ams"})");
}

TEST_F(TryTest, AFailedProbeForgetsTheStepThatCameUp) {
  Connects({{.body = NormalAnswer()}});
  At(25s, [this] { EXPECT_TRUE(Ask()); });
  At(35s, [this] { Carry({"xray raw"}); });
  ipc::State after;
  At(60s, [&] {
    after = State();
    Stop();
  });
  EXPECT_EQ(Monitor(MakeStart(StealthAnswer())), "");
  EXPECT_FALSE(proto::RememberedStep(after.memory, kNetwork, "normal", Now()).has_value());
  const auto out = Drain();
  // The failure is dated at the failed probe, 10 s after the tunnel came up.
  ASSERT_EQ(out.reports.size(), 4u);
  EXPECT_EQ(out.reports[2].outcome, "failure");
  EXPECT_EQ(out.reports[2].at.Sub(out.reports[1].at), 10s);
}

TEST_F(TryTest, AnIdleStealthSessionTriesTheNormalLocationOnItsOwn) {
  struct Case {
    const char* name;
    std::int64_t per_minute;  // bytes the tunnel moves
    bool shakes_hands;        // the normal tunnel comes up
    Times launches;
    std::vector<std::string> notices;
    const char* kind;  // of the network's entry afterwards
  };
  const Case cases[] = {
      // Idle for three minutes from the start: tried at 180 s.
      {"40 KiB a minute", 40 * 1024, true, {0s, 180s}, {"AUTO_NORMAL"}, "normal"},
      {"70 KB a minute", 70'000, true, {0s}, {}, "stealth"},
      // The stealth tunnel comes back; an automatic try tells nothing of its failure.
      {"the normal tunnel never comes up", 0, false, {0s, 180s, 187s}, {}, "stealth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Connects({{.body = NormalAnswer()}});
    if (!c.shakes_hands) NeverShakeHands();
    Every([this, rate = c.per_minute](std::chrono::nanoseconds since) {
      std::lock_guard lock(core.mu);
      core.counters.up = rate * (since / 1s) / 60;
    });
    bool changed = false;
    At(400s, [&] {
      changed = road->connection().changed();
      Stop();
    });
    ipc::Auto automatic;
    automatic.switch_during = true;
    automatic.normal = "nl-ams";
    EXPECT_EQ(Monitor(MakeStart(StealthAnswer(), automatic)), "");

    EXPECT_EQ(Launches(), c.launches);
    const auto out = Drain();
    EXPECT_EQ(out.notices, c.notices);
    ASSERT_TRUE(out.kinds);  // the first connection wrote the network's entry at least
    const auto entry = proto::Get(*out.kinds, kNetwork, Now());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, c.kind);
    EXPECT_EQ(changed, c.notices.size() == 1);
    if (c.launches.size() == 3) {
      // A counted failure: marked rows, and no automatic try for a day.
      EXPECT_EQ(entry->backoff, 1);
      EXPECT_GT(entry->next_normal_try, Now());
      ASSERT_GE(out.reports.size(), 2u);
      EXPECT_EQ(out.reports[1].protocol, "wireguard");
      EXPECT_EQ(out.reports[1].outcome, "failure");
      EXPECT_TRUE(out.reports[1].automatic);
    }
    if (std::string(c.kind) == "normal") {
      EXPECT_FALSE(entry->moved_at.IsZero());
    }
  }
}

TEST_F(TryTest, NoAutomaticTryWithoutSwitchDuringOrWhileTheServiceSaysNo) {
  struct Case {
    const char* name;
    bool switch_during;
    Reply entitlement;
  };
  const Case cases[] = {
      {"switch-during off", false, testing::Entitled()},
      // The entitlement check after 30 calm ticks comes before the idle test allows a try.
      {"normal traffic throttled",
       true,
       {.body = R"({"serving":true,"stealth":{"exhausted":false},"normal":{"throttled":true}})"}},
  };
  tick = 5s;  // the calm check at 150 s, before the three idle minutes are up
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Entitlement(c.entitlement);
    Connects({{.body = NormalAnswer()}});
    At(400s, [this] { Stop(); });
    ipc::Auto automatic;
    automatic.switch_during = c.switch_during;
    automatic.normal = "nl-ams";
    EXPECT_EQ(Monitor(MakeStart(StealthAnswer(), automatic)), "");
    EXPECT_EQ(Launches(), (Times{0s}));
    EXPECT_TRUE(Asked(kConnectPath).empty());
  }
}

}  // namespace
}  // namespace tunnel
