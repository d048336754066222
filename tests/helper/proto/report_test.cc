// Connection reports: the bounded pending list, their JSON, and the self check.
#include "proto/report.h"

#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <vector>

#include "proto/step.h"

namespace proto {
namespace {

using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::seconds;

const base::Time kNow = *base::Time::Parse("2026-03-01T12:00:00Z");

// A valid baseline that leaves transport, network and automatic at their defaults, so tests can
// see that those members are missing from the JSON.
Report Made(std::string machine, base::Time at) {
  return {.machine_id = std::move(machine),
          .kind = kNormal,
          .protocol = kWireGuard,
          .outcome = kSuccess,
          .at = at,
          .country_code = "DE"};
}

std::vector<std::string> Machines(const std::vector<Report>& reports) {
  std::vector<std::string> out;
  for (const auto& r : reports) out.push_back(r.machine_id);
  return out;
}

TEST(Reports, KeepTheLastTwoHundredAdded) {
  // 250 reports within a minute, pruned as each is added and all at once.
  std::vector<Report> all;
  std::vector<Report> pending;
  for (int i = 0; i < 250; ++i) {
    // The steps are 200 ms, so the last report comes 49.8 seconds after the first. Age can
    // therefore remove nothing, and only the limit of 200 is tested.
    const base::Time t = kNow.Add(milliseconds{i * 200});
    all.push_back(Made("m" + std::to_string(i), t));
    pending.push_back(all.back());
    pending = PruneReports(pending, t);
  }
  const std::vector<Report> once = PruneReports(all, kNow.Add(seconds{60}));
  // Of the 250 reports the first 50 go, leaving m50 to m249. Pruning after every addition must
  // give the same list as pruning once at the end.
  const std::vector<Report> want(all.begin() + 50, all.end());
  EXPECT_EQ(pending, want);
  EXPECT_EQ(once, want);
}

TEST(Reports, AgeOutAfterSevenDaysInTheOrderAdded) {
  const std::vector<Report> reports = {
      Made("recent", kNow.Add(-seconds{5})),
      Made("seven-days", kNow.Add(-days{7})),
      Made("almost-seven-days", kNow.Add(-days{7} + seconds{1})),
      Made("future", kNow.Add(seconds{30})),
      Made("no-time", base::Time{}),
  };
  // The limit is exclusive: exactly seven days is dropped, one second less is kept. A zero time is
  // far older than that and goes too, while a time slightly ahead of the clock stays. The
  // survivors keep their order of arrival and are not sorted by time.
  EXPECT_EQ(Machines(PruneReports(reports, kNow)),
            (std::vector<std::string>{"recent", "almost-seven-days", "future"}));
}

TEST(Reports, JsonHasExactlyTheMembersThatHoldSomething) {
  // Input with an offset is written back in UTC with its fraction kept: 14:30:00.5 at +02:00
  // becomes 12:30:00.5Z.
  const Report plain = Made("m-1", *base::Time::Parse("2026-03-01T14:30:00.5+02:00"));
  EXPECT_EQ(json::Encode(plain),
            R"({"machineId":"m-1","kind":"normal","protocol":"wireguard","outcome":"success",)"
            R"("at":"2026-03-01T12:30:00.5Z","countryCode":"DE"})");

  // Fills the members the plain report left out, so the round trip covers them all. Note that
  // automatic is written as auto.
  Report full = plain;
  full.kind = kStealth;
  full.protocol = kVless;
  full.transport = kXhttp;
  full.outcome = kFailure;
  full.network = "AS3320";
  full.automatic = true;
  const std::string text = json::Encode(full);
  EXPECT_EQ(text,
            R"({"machineId":"m-1","kind":"stealth","protocol":"vless-reality","transport":"xhttp",)"
            R"("outcome":"failure","at":"2026-03-01T12:30:00.5Z","countryCode":"DE",)"
            R"("network":"AS3320","auto":true})");
  auto back = json::Decode<Report>(text);
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(*back, full);
}

TEST(SelfCheck, Verdicts) {
  using enum CheckAction;
  // Flags left out of a case are false, so a case that doesn't mention serving describes an
  // account that is not being served.
  struct Case {
    const char* what;
    CheckInput in;
    Verdict want;
  } cases[] = {
      {"unauthenticated", {.code = "UNAUTHENTICATED", .serving = true}, {kStop, "TOKEN_INVALID"}},
      {"session revoked, quiet",
       {.code = "SESSION_REVOKED", .quiet = true},
       {kStop, "TOKEN_INVALID"}},
      {"account blocked, quiet",
       {.code = "ACCOUNT_BLOCKED", .quiet = true},
       {kStop, "ACCOUNT_BLOCKED"}},
      {"not serving", {.serving = false, .quiet = true}, {kStop, "PLAN_EXPIRED"}},
      {"not serving beats exhausted stealth",
       {.stealth_exhausted = true, .kind = kStealth},
       {kStop, "PLAN_EXPIRED"}},
      {"stealth allowance used up",
       {.serving = true, .stealth_exhausted = true, .kind = kStealth, .quiet = true},
       {kStealthExhausted, ""}},
      {"normal record with the stealth allowance used up",
       {.serving = true, .stealth_exhausted = true, .kind = kNormal},
       {kRefresh, ""}},
      {"serving, tunnel dead", {.serving = true, .kind = kStealth}, {kRefresh, ""}},
      {"serving, quiet", {.serving = true, .kind = kNormal, .quiet = true}, {kNothing, ""}},
      {"no answer", {.unreachable = true}, {kStop, "SERVER_UNREACHABLE"}},
      {"no answer, quiet", {.unreachable = true, .quiet = true}, {kNothing, ""}},
      {"no answer outweighs a stale code",
       {.code = "UNAUTHENTICATED", .unreachable = true},
       {kStop, "SERVER_UNREACHABLE"}},
      {"other code", {.code = "INTERNAL", .serving = true}, {kStop, "SERVER_UNREACHABLE"}},
      {"other code, quiet", {.code = "INTERNAL", .quiet = true}, {kNothing, ""}},
  };
  for (const auto& c : cases) {
    // The order of the checks decides the verdict. No answer comes first and overrides any code,
    // then the account codes, then other codes, and only without a code do serving and the stealth
    // allowance count. That is why INTERNAL with quiet gives kNothing rather than PLAN_EXPIRED.
    // Quiet holds back a refresh or an unreachable stop, but not a stop for the account or plan,
    // nor the used-up stealth allowance, which matters only for a stealth record.
    const Verdict got = SelfCheck(c.in);
    EXPECT_EQ(got.action, c.want.action) << c.what;
    EXPECT_EQ(got.code, c.want.code) << c.what;
  }
}

}  // namespace
}  // namespace proto
