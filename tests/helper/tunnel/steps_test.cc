// The step runner: step order, engine restarts, wait budgets, the gate, reports, the
// protocol memory and counters, driven on the session's task with a clock the test runs.
#include "tunnel/steps.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "fakes.h"
#include "hosts/builtin.h"
#include "json/json.h"
#include "tunnel/road.h"
#include "tunnel/session.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;
using testing::EngineStart;
using testing::FakeCore;
using testing::FnRoad;
using Engines = std::vector<std::string>;
using Body = FnRoad::Fn;

// Handed to the fake core as the xray engine's start error. The log must repeat it word for word
// behind "start vless-reality: ".
constexpr char kRefusal[] = "tolvocore: no proxy engine on this system";

// Reads in binary mode so the bytes come through unchanged. The stream is not checked: a file that
// cannot be opened gives an empty string, and the trouble shows only in the caller's parsing.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The full record (WireGuard, raw and xhttp parts, in that order) with `edit` applied.
ipc::Start MakeStart(const std::function<void(json::Value&)>& edit = nullptr) {
  auto start = *json::Decode<ipc::Start>(Fixture("ipc/start-minimal.json"));
  // Off by default, so the gate calls appear in a first run only where a test turns the switch on.
  start.prefs.kill_switch = false;
  // Pairs an interface class with a network name. The memory's keys join the two, as in
  // "wifi|AS3320", while a report carries the name alone.
  start.networks = {{"wifi", "AS3320"}, {"other", "other"}};
  auto config = *json::ParseValue(Fixture("proto/connect-full.json"));
  // The edit works on the parsed record before it is dumped back to text, so a case can drop or
  // replace single parts and the session still parses the whole.
  if (edit) edit(config);
  start.config = json::Raw{json::Dump(config)};
  return start;
}

// Gives the value for the record's "protocolOrder". An empty list gives an empty array, which the
// runner treats as no order at all and replaces with the default one.
json::Value Order(const std::vector<proto::Step>& steps) {
  json::Value list = json::Value::array();
  for (const auto& s : steps) list.push_back(proto::ToJSON(s));
  return list;
}

ipc::Request Op(const std::string& op) {
  ipc::Request r;
  r.v = 1;
  r.op = op;
  return r;
}

// The core names the engines of these steps "wireguard", "xray raw" and "xray xhttp". In reports
// and state both VLESS steps have the protocol "vless-reality", and only the report's transport
// tells them apart.
const proto::Step kWg = proto::WireGuardStep();
const proto::Step kRaw = proto::VlessRawStep();
const proto::Step kXhttp = proto::VlessXhttpStep();

// A run of the whole order, neither held back nor cut at a deadline unless given one.
Body Plain(bool rerun = false, std::optional<base::Time> deadline = std::nullopt) {
  // The arguments are captured by value because the body runs later, on the session's task, when
  // this call has long returned.
  return [rerun, deadline](Connection& s, const base::Context& ctx) {
    // With no pending list, failure reports and memory changes take effect at once instead of
    // being collected for the caller.
    return s.runOrder(ctx, rerun, nullptr, deadline);
  };
}

// What a run on the session's task gave.
struct Outcome {
  // Empty when a step came up, otherwise the error code the run ended with.
  std::string code;
  // The test clock just before the run, from which expected report times are counted.
  base::Time began;
  std::vector<std::string> calls;  // the core's calls during the run
};

// Builds a session around a fake core, a scripted road and a hand-run clock. First and Later put a
// test's body on the session's task, where runOrder has to run, and bring its outcome back to the
// test's thread through a promise. Set scale and the core's behaviour before calling either of
// them.
class RunnerTest : public ::testing::Test, protected testing::HandClock {
 protected:
  // The base is built before mu, so at this point it can only keep the reference and must not lock
  // it yet.
  RunnerTest() : HandClock(mu) {}
  // The session's task and callbacks use core, mu, logged and the clock, so the session has to end
  // while all of these still live.
  ~RunnerTest() override { session.reset(); }

  void Make() {
    // Keeps a session that is already there. A test that loops over cases must therefore reset it
    // first, or the new scale and a fresh road would never be used.
    if (session) return;
    auto r = std::make_unique<FnRoad>();
    // The session takes ownership of the road below. This plain pointer is valid only until the
    // session is reset, and the next Make replaces it.
    road = r.get();
    Settings settings;
    settings.scale = scale;
    settings.patience = 5s;
    // The counters change between replies while the clock stands: every reply reads them.
    settings.fresh_counters = 0s;
    settings.now = [this] { return Now(); };
    // Moves the test clock instead of waiting. A context that is already done leaves the clock
    // alone. The second check catches a cancel set off by the move itself, which is how a test
    // cancels in the middle of a wait.
    settings.sleep = [this](const base::Context& ctx, std::chrono::nanoseconds d) {
      if (ctx.Done()) return false;
      Advance(d);
      return !ctx.Done();
    };
    settings.log = [this](const std::string& event, const base::Error* e) {
      std::lock_guard lock(mu);
      // Gives lines such as "start wireguard: tolvocore: utun busy", or just the event when there
      // is no error.
      logged.push_back(event + (e ? ": " + e->text : ""));
    };
    core.now = [this] { return Now(); };
    // A scripted engine start that takes time moves the same clock as the waits, so launches,
    // deadlines and reports can be compared exactly.
    core.elapse = [this](std::chrono::nanoseconds d) { Advance(d); };
    session = std::make_unique<Session>(core, "1.0.0-13", std::move(r), settings);
  }

  // Starts a session for `start` whose first connection is `body`, run on the session's
  // task; answers once the body has.
  Outcome First(const ipc::Start& start, Body body = Plain()) {
    Make();
    auto done = std::make_shared<std::promise<Outcome>>();
    // Set before the request goes in, since the start is what makes the session's task call it.
    // The promise is shared so that a body that outlasts Await still has something to fulfil after
    // this call has returned.
    road->first = Recording(std::move(body), done);
    auto request = Op("start");
    request.start = start;
    EXPECT_EQ(session->Handle("501", 100, request).error, "");
    return Await(*done);
  }

  // A first connection that comes up with `start`, then `body` as the monitor would run
  // it; the session stays up until the test ends.
  Outcome Later(const ipc::Start& start, Body body) {
    Make();
    auto done = std::make_shared<std::promise<Outcome>>();
    // Takes a promise of its own, because First fulfils another one for the connection that must
    // come up before the monitor runs.
    road->monitor = [run = Recording(std::move(body), done)](Connection& s,
                                                             const base::Context& ctx) {
      // The returned code is dropped on purpose: the outcome has already been recorded, and the
      // monitor then sleeps until its context ends, which keeps the session up for the test's
      // checks.
      run(s, ctx);
      while (!ctx.Done()) ctx.Sleep(1h);
      return std::string();
    };
    EXPECT_EQ(First(start).code, "") << "the first connection must come up";
    return Await(*done);
  }

  // `body`, noting what it gave and the core's calls while it ran.
  Body Recording(Body body, std::shared_ptr<std::promise<Outcome>> done) {
    return [this, body = std::move(body), done](Connection& s, const base::Context& ctx) {
      Outcome r;
      r.began = Now();
      // Drops the calls of earlier runs, so the outcome of a body run by Later does not include
      // the first connection's calls.
      core.Clear();
      r.code = body(s, ctx);
      r.calls = core.Calls();
      // The test's thread wakes here, before the session has seen the returned code. A test that
      // needs the session's state after that has to poll for it. A promise takes one value, so
      // each recorded body may run only once.
      done->set_value(r);
      return r.code;
    };
  }

  static Outcome Await(std::promise<Outcome>& done) {
    auto result = done.get_future();
    // This is real time, not the test clock. It only keeps a stuck run from hanging the whole test
    // program.
    if (result.wait_for(20s) != std::future_status::ready) {
      ADD_FAILURE() << "the run never ended";
      // The empty outcome has the same code as a success, so the failure recorded above is what
      // marks the test as failed.
      return {};
    }
    return result.get();
  }

  ipc::State State() { return session->Handle("501", 100, Op("state")); }
  // The session as its road sees it.
  Board& board() { return *session; }

  // The reports handed out since the last call.
  std::vector<proto::Report> Reports() {
    auto s = State();
    if (!s.batch) return {};
    auto ack = Op("state");
    // Acknowledging the batch makes the session drop it, so the next call gives only newer
    // reports. Keep the result, since a second call will not return the same reports again.
    ack.ack = s.batch->id;
    session->Handle("501", 100, ack);
    return s.batch->reports;
  }

  proto::Memory Memory() { return board().records().first->memory; }

  std::vector<std::string> Logged() {
    std::lock_guard lock(mu);
    return logged;
  }

  // Divides the waits: with 10, a wait of 5 s becomes 500 ms. Make copies it into the settings, so
  // a change counts only for the next session.
  std::int64_t scale = 1;
  FakeCore core;
  FnRoad* road = nullptr;
  std::mutex mu;  // guards the clock and the members below
  std::vector<std::string> logged;
  std::unique_ptr<Session> session;
};

TEST(HandshakeWait, LooksOftenRightAfterConfigurationThenOnTheFullPeriod) {
  // Each pair is the time since configuration and the wait until the next look. Early looks fall
  // on powers of two and the last of them is cut at 100 ms, so at 40 ms the wait is 24 ms (to 64)
  // and at 64 ms it is 36 ms (to 100). From there they fall on multiples of 100 ms: at 150 ms the
  // wait is 50 ms. A negative time counts as the start.
  const std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds> cases[] = {
      {0ms, 2ms},   {1ms, 1ms},  {2ms, 2ms},     {3ms, 1ms},    {4ms, 4ms},      {40ms, 24ms},
      {64ms, 36ms}, {99ms, 1ms}, {100ms, 100ms}, {150ms, 50ms}, {4900ms, 100ms}, {-5ms, 2ms},
  };
  for (const auto& [elapsed, want] : cases) EXPECT_EQ(HandshakeWait(elapsed), want) << elapsed;
  // A handshake that came at once is seen within a few milliseconds, not a whole period;
  // the looks then keep to the period.
  std::vector<std::chrono::nanoseconds> looks;
  // Adds the wait and notes the new time in one step. The loop ends after noting the look at 300
  // ms.
  for (std::chrono::nanoseconds t{}; t < 300ms;) looks.push_back(t += HandshakeWait(t));
  EXPECT_EQ(looks, (std::vector<std::chrono::nanoseconds>{2ms, 4ms, 8ms, 16ms, 32ms, 64ms, 100ms,
                                                          200ms, 300ms}));
}

TEST_F(RunnerTest, StepsRunInTheOrderOfTheRecordPreferenceAndMemory) {
  struct Case {
    std::string name;
    std::function<void(json::Value&)> edit;
    std::string preference;
    proto::Memory memory;
    // The engines whose tunnels pass probes. Left empty, each step fails and the run goes on to
    // the next, which makes the whole order visible.
    std::set<std::string> carries;
    Engines engines;
    std::string code;
    std::string protocol;
  };
  const auto t = base::Time::FromUnix(1'800'000'000 - 3600);
  const auto full = Engines{"wireguard", "xray raw", "xray xhttp"};
  const std::vector<Case> cases = {
      {"record order", nullptr, "auto", {}, {}, full, kServerUnreachable, ""},
      {"remembered step first",
       nullptr,
       "auto",
       {{"wifi|AS3320", "normal", kXhttp, t}},
       {},
       {"xray xhttp", "wireguard", "xray raw"},
       kServerUnreachable,
       ""},
      {"another network's or kind's memory plays no part",
       nullptr,
       "auto",
       {{"other|other", "normal", kXhttp, t},
        {"wifi|AS3320", "stealth", kXhttp, t},
        {"wifi|none", "normal", kXhttp, t}},
       {},
       full,
       kServerUnreachable,
       ""},
      {"pinned WireGuard ignores order and memory",
       [](auto& c) { c["protocolOrder"] = Order({kXhttp}); },
       "wireguard",
       {{"wifi|AS3320", "normal", kRaw, t}},
       {},
       {"wireguard"},
       kServerUnreachable,
       ""},
      {"pinned VLESS is the raw step",
       nullptr,
       "vless-reality",
       {},
       {},
       {"xray raw"},
       kServerUnreachable,
       ""},
      {"stealth default order, preference ignored",
       [](auto& c) {
         // Without an order in the record, the kind alone decides which steps run.
         c["kind"] = "stealth";
         c.erase("wireguard");
         c.erase("protocolOrder");
       },
       "wireguard",
       {},
       {},
       {"xray raw", "xray xhttp"},
       kServerUnreachable,
       ""},
      {"normal default order",
       [](auto& c) { c["protocolOrder"] = Order({}); },
       "auto",
       {},
       {},
       {"wireguard", "xray raw"},
       kServerUnreachable,
       ""},
      {"a step without its part is skipped",
       [](auto& c) { c.erase("wireguard"); },
       "auto",
       {},
       {},
       {"xray raw", "xray xhttp"},
       kServerUnreachable,
       ""},
      {"the first step that comes up ends the run",
       nullptr,
       "auto",
       {},
       {"xray raw", "xray xhttp"},
       {"wireguard", "xray raw"},
       "",
       "vless-reality"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    // The core outlives each session, so what it carries and has recorded must be set anew for
    // each case.
    core.carries = c.carries;
    core.calls.clear();
    core.launches.clear();
    auto start = MakeStart(c.edit);
    start.prefs.protocol = c.preference;
    start.memory = c.memory;
    const auto run = First(start);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(core.Engines(), c.engines);
    if (c.code.empty()) {
      EXPECT_EQ(State().protocol, c.protocol);
    }
    EXPECT_EQ(Reports().size(), c.engines.size());  // one per attempt
  }
}

TEST_F(RunnerTest, EachStepStartsWithItsServerRouteAdapterAndProbeHost) {
  auto start = MakeStart();
  start.prefs.kill_switch = true;
  start.hosts.last_good = "api-last.example.net";
  start.hosts.last_good_at = Now().Add(-10min);
  First(start);

  const auto launches = core.Launches();
  ASSERT_EQ(launches.size(), 3u);
  // Each route covers one address, that of the server this step connects to, hence /32. The xhttp
  // server has an IPv6 address, hence /128.
  EXPECT_EQ(launches[0].routes, Engines{"203.0.113.10/32"});
  EXPECT_EQ(launches[1].routes, Engines{"203.0.113.20/32"});
  EXPECT_EQ(launches[2].routes, Engines{"2001:db8::20/128"});

  auto record = *proto::ParseConnect(start.config.text);
  EXPECT_EQ(launches[0].adapter, record.wireguard->Adapter("TOLVO VPN", true));
  EXPECT_EQ(launches[0].text, *record.wireguard->UAPI(start.account.private_key));
  EXPECT_EQ(launches[1].adapter, record.xray->Adapter("TOLVO VPN", true));
  EXPECT_EQ(launches[2].adapter, record.xray_xhttp->Adapter("TOLVO VPN", true));

  const auto probes = core.Probes();
  ASSERT_FALSE(probes.empty());
  // The set folds repeats together, so this says that the probes of all three steps went to the
  // last good host.
  EXPECT_EQ(std::set<std::string>(probes.begin(), probes.end()),
            std::set<std::string>{"api-last.example.net"});

  // A last good host over an hour old gives way to the built-in hosts.
  session.reset();
  core.probes.clear();
  // Counted from the clock as it stands now, because the first run's waits have moved it on.
  start.hosts.last_good_at = Now().Add(-61min);
  First(start);
  ASSERT_FALSE(core.Probes().empty());
  EXPECT_EQ(core.Probes().front(), hosts::kBuiltinHosts[0]);
}

TEST_F(RunnerTest, AStartThatFailsWithinFiveSecondsIsTriedOnceMore) {
  struct Case {
    std::string name;
    std::int64_t scale;
    // Scripted results for the first starts, in order. Starts beyond the list succeed.
    std::vector<EngineStart> starts;
    Engines engines;
    std::string code;
  };
  const std::string e = "tolvocore: utun busy";
  const std::vector<Case> cases = {
      {"fails after 200 ms, then works", 1, {{200ms, e}}, {"wireguard", "wireguard"}, ""},
      {"fails twice after 1 s: the next step runs",
       1,
       {{1s, e}, {1s, e}},
       {"wireguard", "wireguard", "xray raw"},
       ""},
      {"fails after 6 s: not repeated", 1, {{6s, e}}, {"wireguard", "xray raw"}, ""},
      {"fails after exactly 5 s: not repeated", 1, {{5s, e}}, {"wireguard", "xray raw"}, ""},
      {"the window is not scaled", 10, {{4s, e}}, {"wireguard", "wireguard"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    scale = c.scale;
    core.launches.clear();
    core.starts = {c.starts.begin(), c.starts.end()};
    // Both engines carry, so the run ends at the first one that starts at all.
    core.carries = {"wireguard", "xray raw"};
    core.handshake_after = 0s;
    {
      std::lock_guard lock(mu);
      logged.clear();
    }
    auto start = MakeStart();
    const auto run = First(start);
    EXPECT_EQ(run.code, c.code);
    const auto launches = core.Launches();
    ASSERT_EQ(core.Engines(), c.engines);
    if (launches.size() > 1 && launches[1].engine == "wireguard") {
      // One second of pause, divided by the scale, after the failed start.
      EXPECT_EQ(launches[1].at.Sub(launches[0].at),
                c.starts[0].takes + std::chrono::nanoseconds(1s) / c.scale);
    }
    const bool gave_up = c.engines.back() != "wireguard";
    // A failed start is logged only when the step is given up, and then once, even if it was tried
    // twice.
    EXPECT_EQ(Logged(), gave_up ? Engines{"start wireguard: " + e} : Engines{});
    // The engine that never started has no report.
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, "success");
    EXPECT_EQ(reports[0].protocol, gave_up ? "vless-reality" : "wireguard");
  }
}

TEST_F(RunnerTest, WaitsKeepTheirBudgets) {
  struct Case {
    std::string name;
    std::int64_t scale;
    std::string preference;  // "wireguard" or "vless-reality" pin the first step
    std::function<void(json::Value&)> edit;
    // Unset means that no handshake ever comes. The times are multiples of 100 ms, so a look falls
    // exactly on each and adds nothing to the expected time.
    std::optional<std::chrono::nanoseconds> handshake;
    std::optional<std::chrono::nanoseconds> probe;  // probes pass from then on
    bool up;
    std::chrono::nanoseconds took;  // from the engine's start to the attempt's end
  };
  const auto xray_only = [](json::Value& c) { c.erase("wireguard"); };
  // WireGuard has 5 s for its handshake and then 3 s for probes; pinned, these are 10 s and 9 s.
  // The proxy engine has no handshake, only probes: 8 s, or 13 s when pinned. The scale divides
  // them all, so a pinned handshake at 0.4 s plus 0.9 s of probes ends at 1.3 s.
  const std::vector<Case> cases = {
      {"WireGuard without a handshake", 1, "auto", nullptr, {}, 0s, false, 5s},
      {"probes for 3 s after a handshake at 2 s", 1, "auto", nullptr, 2s, {}, false, 5s},
      {"pinned WireGuard without a handshake", 1, "wireguard", nullptr, {}, 0s, false, 10s},
      {"pinned WireGuard: 9 s of probes after a handshake at 4 s",
       1,
       "wireguard",
       nullptr,
       4s,
       {},
       false,
       13s},
      {"WireGuard up at the first probe after the handshake", 1, "auto", nullptr, 1500ms, 0s, true,
       1500ms},
      {"proxy engine: 8 s of probes", 1, "auto", xray_only, {}, {}, false, 8s},
      {"pinned proxy engine: 13 s", 1, "vless-reality", nullptr, {}, {}, false, 13s},
      {"a proxy tunnel that carries after 7.5 s", 1, "auto", xray_only, {}, 7500ms, true, 7500ms},
      {"scaled: WireGuard without a handshake", 10, "auto", nullptr, {}, 0s, false, 500ms},
      {"scaled: pinned WireGuard, handshake at 0.4 s",
       10,
       "wireguard",
       nullptr,
       400ms,
       {},
       false,
       1300ms},
      {"scaled: pinned proxy engine", 10, "vless-reality", nullptr, {}, {}, false, 1300ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    scale = c.scale;
    core.launches.clear();
    core.handshake_after = c.handshake;
    core.carries.clear();
    // Without a probe time nothing is carried, so the probes fail until the budget is spent.
    if (c.probe) {
      core.carries = {"wireguard", "xray raw"};
      core.probe_after = *c.probe;
    }
    auto start = MakeStart(c.edit);
    start.prefs.protocol = c.preference;
    First(start);
    const auto launches = core.Launches();
    const auto reports = Reports();
    ASSERT_FALSE(launches.empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].outcome, c.up ? "success" : "failure");
    EXPECT_EQ(reports[0].at.Sub(launches[0].at), c.took);
  }
}

TEST_F(RunnerTest, AMoveBackDeadlineEndsTheWaitAndBeginsNoFurtherStep) {
  Make();
  const auto deadline = Now().Add(10s);
  const auto run = First(MakeStart(), Plain(false, deadline));
  EXPECT_EQ(run.code, kServerUnreachable);
  // WireGuard fails at 5 s; the raw step's wait is cut at 10 s; xhttp never begins.
  EXPECT_EQ(core.Engines(), (Engines{"wireguard", "xray raw"}));
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 2u);
  // The raw step has had only 5 s of its 8 s, yet the cut attempt still counts as a failure and is
  // reported at the deadline itself.
  EXPECT_EQ(reports[1].at, deadline);

  // A deadline that has passed before the run begins nothing.
  session.reset();
  core.launches.clear();
  // The code tells the two ends apart: no step got as far as its wait here, so it is kTunnelFailed
  // and not kServerUnreachable.
  EXPECT_EQ(First(MakeStart(), Plain(false, Now())).code, kTunnelFailed);
  EXPECT_TRUE(core.Engines().empty());
}

TEST_F(RunnerTest, TheGateCoversStartsWhileTheKillSwitchIsOnOrATunnelIsReplaced) {
  struct Case {
    std::string name;
    bool kill_switch;
    bool rerun;
    Engines calls;
  };
  // The order matters: the gate is up before the old tunnel stops and comes down only after the
  // new engine has started, so there is no gap between the two tunnels.
  const Engines gated = {"gate on", "stop", "routes", "start wireguard", "gate off"};
  const std::vector<Case> cases = {
      {"first run, kill switch off", false, false, {"stop", "routes", "start wireguard"}},
      {"first run, kill switch on", true, false, gated},
      {"re-run, kill switch off", false, true, gated},
      {"re-run, kill switch on", true, true, gated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    core.carries = {"wireguard"};
    core.handshake_after = 0s;
    auto start = MakeStart();
    start.prefs.kill_switch = c.kill_switch;
    // A re-run needs a tunnel to replace, so Later first brings one up. The calls compared below
    // are those of the second run alone.
    const auto run = c.rerun ? Later(start, Plain(true)) : First(start);
    EXPECT_EQ(run.code, "");
    EXPECT_EQ(run.calls, c.calls);
    EXPECT_EQ(core.Launches().back().gated, c.kill_switch || c.rerun);
    EXPECT_FALSE(core.gated);
  }
}

// The run stops rather than going on ungated: there is no engine start and no report, only the log
// line and kTunnelFailed.
TEST_F(RunnerTest, AGateThatCannotRiseFailsTheRunBeforeAnyEngine) {
  core.gate_error = "pf: load";
  auto start = MakeStart();
  start.prefs.kill_switch = true;
  EXPECT_EQ(First(start).code, kTunnelFailed);
  EXPECT_TRUE(core.Engines().empty());
  EXPECT_EQ(Logged(), Engines{"gate: pf: load"});
  EXPECT_TRUE(Reports().empty());
}

TEST_F(RunnerTest, NothingStartedEndsTheSessionWithTunnelFailed) {
  struct Case {
    std::string name;
    std::function<void(json::Value&)> edit;
    std::string preference;
    Engines engines;
    Engines logged;
  };
  // Expected once for each step, although each step is tried twice.
  const std::string refused = std::string("start vless-reality: ") + kRefusal;
  const std::vector<Case> cases = {
      {"a stealth record where the proxy engine refuses to start",
       [](auto& c) {
         c["kind"] = "stealth";
         c.erase("wireguard");
         c.erase("protocolOrder");
       },
       "auto",
       // Each refusal is instant, so each step is tried twice.
       {"xray raw", "xray raw", "xray xhttp", "xray xhttp"},
       {refused, refused}},
      {"pinned WireGuard on a record without its part",
       [](auto& c) { c.erase("wireguard"); },
       "wireguard",
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    core.launches.clear();
    core.xray_refusal = kRefusal;
    {
      std::lock_guard lock(mu);
      logged.clear();
    }
    auto start = MakeStart(c.edit);
    start.prefs.protocol = c.preference;
    // On in both cases, so the check at the end shows that the switch alone does not leave a block
    // when no tunnel ever came up.
    start.prefs.kill_switch = true;
    const auto run = First(start);
    EXPECT_EQ(run.code, kTunnelFailed);
    EXPECT_EQ(core.Engines(), c.engines);
    EXPECT_EQ(Logged(), c.logged);
    if (c.engines.empty()) {
      // Nothing to start: the gate was never raised either.
      EXPECT_EQ(std::ranges::count(run.calls, "gate on"), 0);
    }

    // The session ends with the code and no reports; no tunnel came up, so no block.
    ASSERT_TRUE([&] {
      // The run's outcome arrives before the session has ended, so the status is polled, for at
      // least two seconds of real time before giving up.
      for (int i = 0; i < 2000; ++i) {
        if (State().status == "disconnected") return true;
        std::this_thread::sleep_for(1ms);
      }
      return false;
    }());
    const auto s = State();
    ASSERT_TRUE(s.batch);
    EXPECT_EQ(s.batch->stop_reason, kTunnelFailed);
    EXPECT_TRUE(s.batch->reports.empty());
    EXPECT_FALSE(s.blocked);
  }
}

TEST_F(RunnerTest, ReportsFollowEveryAttemptThatReachedItsWait) {
  // WireGuard never starts, raw starts but carries nothing, xhttp comes up.
  core.starts = {{0s, "tolvocore: utun busy"}, {0s, "tolvocore: utun busy"}};
  core.carries = {"xray xhttp"};
  auto start = MakeStart();
  start.country = "IR";
  const auto run = First(start);
  ASSERT_EQ(run.code, "");
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 2u);
  // WireGuard's second try came a second after its first; raw then waited 8 s.
  EXPECT_EQ(core.Engines(), (Engines{"wireguard", "wireguard", "xray raw", "xray xhttp"}));
  // The time is 1 s of pause before WireGuard's second try plus the raw step's 8 s of probes. The
  // starts themselves take no time.
  const proto::Report raw{.machine_id = "m-ams-07",
                          .kind = "normal",
                          .protocol = "vless-reality",
                          .transport = "raw",
                          .outcome = "failure",
                          .at = run.began.Add(9s).UTC(),
                          .country_code = "IR",
                          .network = "AS3320"};
  EXPECT_EQ(reports[0], raw);
  // The copied time still holds, because xhttp passes its first probe without the clock moving.
  auto xhttp = raw;
  xhttp.transport = "xhttp";
  xhttp.outcome = "success";
  EXPECT_EQ(reports[1], xhttp);

  // A network the application did not name: no network in the report.
  session.reset();
  // The list below names only wifi, so this class has no name: the report's network stays empty
  // and the memory's key becomes "other|none".
  core.interface_class = "other";
  start.networks = {{"wifi", "AS3320"}};
  core.carries = {"wireguard"};
  core.handshake_after = 0s;
  First(start);
  const auto other = Reports();
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].network, "");
  EXPECT_EQ(other[0].transport, "");
  ASSERT_EQ(Memory().size(), 1u);
  EXPECT_EQ(Memory()[0].network, "other|none");
}

TEST_F(RunnerTest, AStepThatStartedButNeverCameUpLeavesOneFailure) {
  auto start = MakeStart([](auto& c) {
    // The xhttp step is in the order but its part is gone, so it is skipped without a report. The
    // code still comes from WireGuard, which used up its wait.
    c["protocolOrder"] = Order({kWg, kXhttp});
    c.erase("xrayXhttp");
  });
  EXPECT_EQ(First(start).code, kServerUnreachable);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].protocol, "wireguard");
  EXPECT_EQ(reports[0].outcome, "failure");
}

TEST_F(RunnerTest, TheMemoryForgetsAFailedRememberedStepAndRemembersTheOneThatWorked) {
  const auto t = base::Time::FromUnix(1'800'000'000 - 3600);
  // An entry for another network, which has to come through each case unchanged and in first
  // place.
  const proto::Remembered elsewhere{"other|other", "normal", kRaw, t};
  struct Case {
    std::string name;
    std::string preference;
    std::optional<proto::Step> remembered;
    std::set<std::string> carries;
    // Forgetting depends on the step that failed: only the failure of the remembered step itself
    // removes the entry. With WireGuard pinned and raw remembered, raw is never tried and so
    // stays.
    std::vector<proto::Step> after;  // this network's entries after the run
  };
  const std::vector<Case> cases = {
      {"the remembered step fails, another works", "auto", kXhttp, {"wireguard"}, {kWg}},
      {"the remembered step fails, nothing works", "auto", kXhttp, {}, {}},
      {"the remembered step works again", "auto", kRaw, {"xray raw"}, {kRaw}},
      {"a failing step that was not remembered leaves the entry", "wireguard", kRaw, {}, {kRaw}},
      {"nothing remembered, nothing works", "auto", std::nullopt, {}, {}},
      {"nothing remembered, a step works", "auto", std::nullopt, {"xray raw"}, {kRaw}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    core.carries = c.carries;
    core.handshake_after = 0s;
    auto start = MakeStart();
    start.prefs.protocol = c.preference;
    start.memory = {elsewhere};
    if (c.remembered) start.memory.push_back({"wifi|AS3320", "normal", *c.remembered, t});
    First(start);
    const auto memory = Memory();
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(memory[0], elsewhere);
    std::vector<proto::Step> here;
    for (const auto& m : memory) {
      if (m.network == "wifi|AS3320") here.push_back(m.step);
    }
    EXPECT_EQ(here, c.after);
    const auto reports = Reports();
    if (!c.carries.empty()) {
      // A step that worked is remembered at the time it was applied.
      ASSERT_EQ(memory.size(), 2u);
      // The entry is renewed even when the same step works again: its time is that of the success,
      // no longer the hour-old one it started with.
      EXPECT_EQ(memory[1].at, reports.back().at);
      EXPECT_EQ(memory[1].kind, "normal");
    }
  }
}

TEST_F(RunnerTest, ACancelledWaitLeavesNoReportAndNoMemoryChange) {
  Make();
  const auto t = base::Time::FromUnix(1'800'000'000 - 3600);
  auto start = MakeStart();
  start.memory = {{"wifi|AS3320", "normal", kWg, t}};
  std::stop_source cancel;
  {
    std::lock_guard lock(mu);
    const auto when = clock.Add(3s);
    // The clock calls this hook with its new time. Three seconds falls inside WireGuard's 5 s
    // handshake wait, so the cancel hits a step that has started but not finished.
    at = [&cancel, when](base::Time now) {
      if (!(now < when)) cancel.request_stop();
    };
  }
  const auto run = First(start, [&](Connection& s, const base::Context& ctx) {
    auto [child, source] = ctx.WithCancel();
    // The hook holds a reference to this variable, so it stops the source assigned here. Only the
    // child context is cancelled; the session's own goes on.
    cancel = source;
    return s.runOrder(child, false, nullptr, std::nullopt);
  });
  {
    std::lock_guard lock(mu);
    // The hook refers to a local variable of this test, while the clock may still move until the
    // fixture ends the session.
    at = nullptr;
  }
  EXPECT_EQ(run.code, kTunnelFailed);  // no step had finished its wait
  EXPECT_EQ(core.Engines(), Engines{"wireguard"});
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(Memory(), start.memory);
}

TEST_F(RunnerTest, ATryHoldsBackFailuresAndTheMemoryChange) {
  const auto t = base::Time::FromUnix(1'800'000'000 - 3600);
  auto start = MakeStart();
  start.memory = {{"wifi|AS3320", "normal", kRaw, t}};
  core.carries = {"wireguard"};
  core.handshake_after = 0s;
  std::size_t held = 0;
  std::vector<proto::Report> before;
  proto::Memory memory_before;
  const auto run = First(start, [&](Connection& s, const base::Context& ctx) {
    Pending pending;
    // The remembered raw step fails, WireGuard comes up: only its report leaves now.
    auto code = s.runOrder(ctx, true, &pending, std::nullopt);
    // Counted before the actions run. The success report is not among them, since it is sent
    // straight away.
    held = pending.size();
    before = Reports();
    memory_before = board().records().first->memory;
    // Runs the held actions in the order they were added. Until then the memory is as it was
    // before the run and the raw failure is unreported.
    for (auto& action : pending) action();
    return code;
  });
  EXPECT_EQ(run.code, "");
  EXPECT_EQ(held, 3u);  // the raw failure, forgetting raw, remembering WireGuard
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].protocol, "wireguard");
  EXPECT_EQ(before[0].outcome, "success");
  EXPECT_EQ(memory_before, start.memory);

  const auto after = Reports();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].transport, "raw");
  EXPECT_EQ(after[0].outcome, "failure");
  const auto memory = Memory();
  ASSERT_EQ(memory.size(), 1u);
  EXPECT_EQ(memory[0].step, kWg);
}

TEST_F(RunnerTest, CountersOfAReplacedEngineAreKept) {
  auto start = MakeStart();
  core.carries = {"wireguard"};
  core.handshake_after = 0s;
  core.counters = {.up = 50, .down = 60};  // not this session's: the first run folds nothing
  const auto run = Later(start, [&](Connection& s, const base::Context& ctx) {
    EXPECT_EQ(State().up, 0);
    {
      std::lock_guard lock(core.mu);
      core.counters = {.up = 100, .down = 200};
    }
    EXPECT_EQ(State().up, 100);
    // Replacing the engine adds its last reading, 100 and 200, to the session's base counters.
    return s.runOrder(ctx, true, nullptr, std::nullopt);
  });
  ASSERT_EQ(run.code, "");
  {
    std::lock_guard lock(core.mu);
    core.counters = {.up = 1, .down = 2};
  }
  const auto s = State();
  EXPECT_EQ(s.protocol, "wireguard");
  // The base of 100 plus the new engine's 1; below, 200 plus 2.
  EXPECT_EQ(s.up, 101);
  EXPECT_EQ(s.down, 202);
}

TEST_F(RunnerTest, AReplyNeverCountsAnEngineTwice) {
  core.carries = {"wireguard"};
  core.handshake_after = 0s;
  ASSERT_EQ(First(MakeStart()).code, "");
  // The first connection's outcome arrives just before the session marks itself up.
  for (int i = 0; i < 5000 && State().status != "connected"; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  {
    std::lock_guard lock(core.mu);
    core.counters = {.up = 100, .down = 200};
  }
  // The engine joins the base counters while a reply is reading its counters.
  bool folded = false;
  {
    std::lock_guard lock(core.mu);
    core.on_stats = [&] {
      // The flag is set before the counters are read, so a nested call of this hook does nothing.
      // The fold puts the same 100 and 200 into the base that the reply is about to add from the
      // engine; counted twice they would give 200 and 400.
      if (!std::exchange(folded, true)) board().fold(core.Stats());
    };
  }
  const auto s = State();
  {
    std::lock_guard lock(core.mu);
    // The hook refers to a local variable, so it must be gone before this test returns.
    core.on_stats = nullptr;
  }
  // Without a fold during the reply, the sums below would hold trivially and prove nothing.
  ASSERT_TRUE(folded);
  EXPECT_EQ(s.up, 100);
  EXPECT_EQ(s.down, 200);
}

}  // namespace
}  // namespace tunnel
