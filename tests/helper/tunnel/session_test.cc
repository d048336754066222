// The tunnel session: ownership, batches, updates, the kill-switch block and its lease.
#include "tunnel/session.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "fakes.h"
#include "ipc/framing.h"
#include "json/json.h"
#include "tunnel/road.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;
using testing::FakeCore;
using testing::ScriptRoad;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ipc::Start MakeStart(bool kill_switch, const std::string& kind = "normal") {
  auto start = *json::Decode<ipc::Start>(Fixture("ipc/start-minimal.json"));
  start.prefs.kill_switch = kill_switch;
  auto config = json::ParseValue(Fixture("ipc/connect-normal.json"));
  (*config)["kind"] = kind;
  start.config = json::Raw{json::Dump(*config)};
  return start;
}

ipc::Request Op(const std::string& op) {
  ipc::Request r;
  r.v = 1;
  r.op = op;
  return r;
}

ipc::Request StartOp(const ipc::Start& s) {
  auto r = Op("start");
  r.start = s;
  return r;
}

template <typename F>
bool Eventually(F f, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (f()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return f();
}

// A clock the test moves by hand.
struct Clock {
  std::mutex mu;
  base::Time t = base::Time::FromUnix(1'800'000'000);
  base::Time Now() {
    std::lock_guard lock(mu);
    return t;
  }
  void Advance(std::chrono::nanoseconds d) {
    std::lock_guard lock(mu);
    t = t.Add(d);
  }
};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    auto r = std::make_unique<ScriptRoad>();
    road = r.get();
    Settings settings;
    settings.tick = 5ms;
    settings.lease = 60s;
    settings.patience = 300ms;
    settings.now = [this] { return clock.Now(); };
    settings.abort = [this] { ++aborts; };
    settings.log = [this](const std::string& event, const base::Error* e) {
      std::lock_guard lock(log_mu);
      logged.push_back(event + (e ? ": " + e->text : ""));
    };
    session = std::make_unique<Session>(core, "1.0.0-13", std::move(r), settings);
  }
  ~SessionTest() override {
    road->deaf = false;
    session.reset();
  }

  ipc::State Call(const std::string& uid, const ipc::Request& r, std::uint32_t pid = 100) {
    return session->Handle(uid, pid, r);
  }
  // The session as its road sees it.
  Board& board() { return *session; }
  std::string Status(const std::string& uid = "501") { return Call(uid, Op("state")).status; }
  // Starts a session for uid 501 and brings its tunnel up.
  void Connect(bool kill_switch, const std::string& kind = "normal") {
    ASSERT_EQ(Call("501", StartOp(MakeStart(kill_switch, kind))).error, "");
    road->AnswerFirst("");
    ASSERT_TRUE(Eventually([&] { return Status() == "connected"; }));
  }

  // The tunnel failed with the kill switch on: blocked, and the session has ended.
  bool BlockedAndDown(std::uint32_t pid = 100) {
    return Eventually([&] {
      auto s = Call("501", Op("state"), pid);
      return s.blocked && s.status == "disconnected";
    });
  }

  Clock clock;
  FakeCore core;
  ScriptRoad* road = nullptr;
  std::atomic<int> aborts{0};
  std::mutex log_mu;
  std::vector<std::string> logged;
  std::unique_ptr<Session> session;
};

TEST_F(SessionTest, RefusalsCarryOnlyTheirMembers) {
  auto bad = Op("state");
  bad.v = 2;
  EXPECT_EQ(
      json::Encode(Call("501", bad)),
      R"({"v":1,"error":"invalid","build":"1.0.0-13","status":"disconnected","up":0,"down":0})");
  EXPECT_EQ(Call("501", Op("State")).error, "invalid");  // ops compare exactly
  EXPECT_EQ(Call("501", Op("start")).error, "invalid");  // no record
  auto broken = MakeStart(false);
  broken.config = json::Raw{R"({"kind":"normal"})"};
  EXPECT_EQ(Call("501", StartOp(broken)).error, "invalid");
  EXPECT_EQ(Call("501", Op("update")).error, "invalid");

  auto ok = Call("501", Op("state"));
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.status, "disconnected");
  EXPECT_EQ(ok.run.size(), 26u);
  EXPECT_EQ(ok.run, session->RunID());
}

TEST_F(SessionTest, AnotherUserIsBusyWhileASessionRunsAndMayStartAfter) {
  Connect(true);
  auto other = Call("502", Op("state"));
  EXPECT_EQ(json::Encode(other),
            R"({"v":1,"error":"busy","build":"1.0.0-13","status":"disconnected","up":0,"down":0})");
  EXPECT_EQ(Call("502", StartOp(MakeStart(false))).error, "busy");
  EXPECT_EQ(Call("502", Op("stop")).error, "busy");
  EXPECT_EQ(Status(), "connected");  // nothing changed for the owner

  // The tunnel fails with a stop code: the kill switch raises the block, which
  // the other user sees, without "busy" now that no session runs.
  road->AnswerMonitor("TUNNEL_FAILED");
  ASSERT_TRUE(Eventually([&] {
    auto s = Call("502", Op("state"));
    return s.blocked && s.error.empty();
  }));
  EXPECT_EQ(Call("502", Op("state")).status, "disconnected");

  // ...and may start, even while the first user's block stands.
  auto started = Call("502", StartOp(MakeStart(false)));
  EXPECT_EQ(started.error, "");
  EXPECT_EQ(started.status, "connecting");
  EXPECT_EQ(started.batch, std::nullopt);  // nothing of the first user's session
}

TEST_F(SessionTest, AUserChangeWipesThePreviousUsersData) {
  Connect(false);
  board().add([](ipc::Batch& b) { b.notice = "TRY_VOID"; });
  Call("501", Op("stop"));
  ASSERT_EQ(Status(), "disconnected");
  // 501 never took the batch; 502 must not see it, nor 501's record or memory.
  auto other = Call("502", Op("state"));
  EXPECT_EQ(other.batch, std::nullopt);
  EXPECT_EQ(other.location_id, "");
  // And 501 does not get it back either.
  EXPECT_EQ(Call("501", Op("state")).batch, std::nullopt);
}

TEST_F(SessionTest, BatchesRepeatUntilAcknowledgedAndNewResultsWait) {
  Connect(false);
  board().add([](ipc::Batch& b) { b.notice = "TRY_VOID"; });
  auto first = Call("501", Op("state"));
  ASSERT_TRUE(first.batch);
  EXPECT_EQ(first.batch->id.size(), 26u);
  EXPECT_EQ(first.batch->notice, "TRY_VOID");

  board().add([](ipc::Batch& b) { b.notice = "TRY_FAILED"; });
  auto again = Call("501", Op("state"));
  ASSERT_TRUE(again.batch);
  EXPECT_EQ(again.batch->id, first.batch->id);
  EXPECT_EQ(again.batch->notice, "TRY_VOID");

  auto wrong = Op("state");
  wrong.ack = "NOT-THE-ID";
  EXPECT_EQ(Call("501", wrong).batch->id, first.batch->id);

  auto ack = Op("state");
  ack.ack = first.batch->id;
  auto next = Call("501", ack);
  ASSERT_TRUE(next.batch);
  EXPECT_NE(next.batch->id, first.batch->id);
  EXPECT_EQ(next.batch->notice, "TRY_FAILED");

  ack.ack = next.batch->id;
  EXPECT_EQ(Call("501", ack).batch, std::nullopt);
}

TEST_F(SessionTest, ANewStartDropsTheOldOutcomeFromAHandedOutBatch) {
  Connect(false);
  road->AnswerMonitor("PLAN_EXPIRED");
  ASSERT_TRUE(Eventually([&] { return Status() == "disconnected"; }));
  auto out = Call("501", Op("state"));
  ASSERT_TRUE(out.batch);
  EXPECT_EQ(out.batch->stop_reason, "PLAN_EXPIRED");
  // A report made meanwhile waits for the next batch.
  board().add([&](ipc::Batch& b) {
    b.reports.push_back({.machine_id = "m",
                         .protocol = "wireguard",
                         .outcome = "success",
                         .at = clock.Now().UTC(),
                         .country_code = "DE"});
  });

  auto restarted = Call("501", StartOp(MakeStart(false)));
  ASSERT_TRUE(restarted.batch);
  EXPECT_EQ(restarted.batch->id, out.batch->id);
  EXPECT_EQ(restarted.batch->stop_reason, "");
  auto ack = Op("state");
  ack.ack = out.batch->id;
  auto next = Call("501", ack);
  ASSERT_TRUE(next.batch);
  ASSERT_EQ(next.batch->reports.size(), 1u);
  EXPECT_EQ(next.batch->reports[0].machine_id, "m");
}

TEST_F(SessionTest, KillSwitchSwitchOverBlocksBeforeTheOldTunnelGoesDown) {
  Connect(true);
  core.Clear();
  ASSERT_EQ(Call("501", StartOp(MakeStart(true))).error, "");
  auto calls = core.Calls();
  auto block = std::find(calls.begin(), calls.end(), "block on");
  auto stop = std::find(calls.begin(), calls.end(), "stop");
  ASSERT_NE(block, calls.end());
  ASSERT_NE(stop, calls.end());
  EXPECT_LT(block, stop);
  EXPECT_TRUE(Call("501", Op("state")).blocked);

  road->AnswerFirst("");
  ASSERT_TRUE(Eventually([&] { return Status() == "connected"; }));
  EXPECT_TRUE(Eventually([&] { return !Call("501", Op("state")).blocked; }));
  EXPECT_FALSE(core.blocked);
}

TEST_F(SessionTest, StopWithHoldBlocksOnlyAfterTheTunnelCameUp) {
  // Never came up: no block.
  ASSERT_EQ(Call("501", StartOp(MakeStart(true))).error, "");
  auto hold = Op("stop");
  hold.hold = true;
  auto r = Call("501", hold);
  EXPECT_FALSE(r.blocked);
  EXPECT_EQ(r.status, "disconnected");

  // Came up with the kill switch: the block stays after the stop.
  Connect(true);
  r = Call("501", hold);
  EXPECT_TRUE(r.blocked);
  EXPECT_EQ(r.status, "disconnected");
  // A stop with "hold" while nothing runs raises nothing new and keeps the block.
  EXPECT_TRUE(Call("501", hold).blocked);
  // A plain stop lifts it.
  EXPECT_FALSE(Call("501", Op("stop")).blocked);
}

TEST_F(SessionTest, KillSwitchOffRaisesNoBlockOnFailure) {
  Connect(false);
  road->AnswerMonitor("TUNNEL_FAILED");
  ASSERT_TRUE(Eventually([&] { return Status() == "disconnected"; }));
  EXPECT_FALSE(Call("501", Op("state")).blocked);
  EXPECT_FALSE(session->Note().wanted);
}

TEST_F(SessionTest, OpenFromAnotherUserLiftsTheBlockAndDropsTheOwner) {
  Connect(true);
  road->AnswerMonitor("TUNNEL_FAILED");
  ASSERT_TRUE(BlockedAndDown());
  auto opened = Call("502", Op("open"));
  EXPECT_FALSE(opened.blocked);
  EXPECT_EQ(opened.error, "");  // 502 now may act: nobody owns anything
  EXPECT_FALSE(core.blocked);
}

TEST_F(SessionTest, TheLeaseLiftsTheBlockOnceTheOwnerIsGone) {
  Connect(true);
  road->AnswerMonitor("TUNNEL_FAILED");
  ASSERT_TRUE(BlockedAndDown(4242));

  // The owner keeps polling: however long, the block stays.
  core.alive = false;
  for (int i = 0; i < 5; ++i) {
    clock.Advance(50s);
    Call("501", Op("state"), 4242);
    std::this_thread::sleep_for(15ms);
  }
  EXPECT_TRUE(core.blocked);

  // Unseen for more than the lease while its process still runs: still blocked.
  core.alive = true;
  clock.Advance(61s);
  std::this_thread::sleep_for(30ms);
  EXPECT_TRUE(core.blocked);

  // The process is gone: the next tick lifts the block.
  core.alive = false;
  ASSERT_TRUE(Eventually([&] { return !core.blocked; }));
  auto calls = core.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "alive 4242 501"), calls.end());
  EXPECT_EQ(Call("502", Op("state")).error, "");  // no owner remains
}

TEST_F(SessionTest, ANoteReArmsTheBlockForItsUser) {
  session->Blocked("501", 77);
  EXPECT_TRUE(core.blocked);
  auto other = Call("502", Op("state"));
  EXPECT_TRUE(other.blocked);
  EXPECT_EQ(other.error, "");
  EXPECT_EQ(session->Note(), (NoteState{true, "501", 77}));

  // The owner's new session comes up: the re-armed block is lifted.
  Connect(true);
  EXPECT_TRUE(Eventually([&] { return !core.blocked; }));
}

TEST_F(SessionTest, AFailedBlockIsLoggedAndChangesNothing) {
  core.fail_block = true;
  session->Blocked("501", 77);
  EXPECT_FALSE(Call("502", Op("state")).blocked);
  std::lock_guard lock(log_mu);
  EXPECT_EQ(logged, std::vector<std::string>{"block: pf: load"});
}

TEST_F(SessionTest, TheNoteFollowsTheOwnerNotTheLastReply) {
  Connect(true);
  EXPECT_EQ(session->Note(), (NoteState{true, "501", 100}));
  // Another user's refused poll and start do not touch the owner's note.
  Call("502", Op("state"), 9);
  Call("502", StartOp(MakeStart(false)), 9);
  EXPECT_EQ(session->Note(), (NoteState{true, "501", 100}));
  // The owner's latest process is named.
  Call("501", Op("state"), 101);
  EXPECT_EQ(session->Note(), (NoteState{true, "501", 101}));
  Call("501", Op("stop"));
  EXPECT_FALSE(session->Note().wanted);
}

TEST_F(SessionTest, UpdatesRerunOnlyForKillSwitchAndDirectSites) {
  Connect(false);
  auto update = [&](auto change) {
    auto r = Op("update");
    r.update = ipc::Update{};
    auto [start, _] = board().records();
    r.update->prefs = start->prefs;
    change(*r.update->prefs);
    return Call("501", r);
  };
  EXPECT_EQ(update([](ipc::Prefs& p) { p.protocol = "wireguard"; }).error, "");
  EXPECT_EQ(update([](ipc::Prefs& p) { p.on_demand = true; }).error, "");
  EXPECT_FALSE(board().rerun()->TryTake());
  update([](ipc::Prefs& p) { p.direct_sites = !p.direct_sites; });
  EXPECT_TRUE(board().rerun()->TryTake());
  update([](ipc::Prefs& p) { p.kill_switch = !p.kill_switch; });
  EXPECT_TRUE(board().rerun()->TryTake());
  EXPECT_EQ(board().records().first->prefs.protocol, "wireguard");
}

TEST_F(SessionTest, UpdateKindsReplacesEvenWithAnEmptyList) {
  auto start = MakeStart(false);
  start.kinds = {proto::NetKind{.network = "wifi:AS1", .kind = "stealth"}};
  ASSERT_EQ(Call("501", StartOp(start)).error, "");
  auto r = Op("update");
  r.update = ipc::Update{.kinds = proto::Kinds{}};
  EXPECT_EQ(Call("501", r).error, "");
  EXPECT_TRUE(board().records().first->kinds.empty());
  r.update = ipc::Update{};  // absent: unchanged
  board().records();
  EXPECT_EQ(Call("501", r).error, "");
}

TEST_F(SessionTest, TriesApplyOnlyOnAConnectedStealthSession) {
  auto attempt = Op("update");
  attempt.update = ipc::Update{.attempt = ipc::Try{"de-fra"}};
  // No session: an update without a try is accepted, with one it is not.
  EXPECT_EQ(Call("501", attempt).error, "invalid");
  EXPECT_EQ(Call("501",
                 [] {
                   auto r = Op("update");
                   r.update = ipc::Update{};
                   return r;
                 }())
                .error,
            "");

  Connect(false, "normal");
  EXPECT_EQ(Call("501", attempt).error, "invalid");
  Call("501", Op("stop"));

  Connect(false, "stealth");
  auto ok = Call("501", attempt);
  EXPECT_EQ(ok.error, "");
  EXPECT_TRUE(ok.trying);
  EXPECT_TRUE(ok.stable_since.IsZero());             // left out while a try runs
  EXPECT_EQ(Call("501", attempt).error, "invalid");  // one try at a time
  EXPECT_EQ(board().tries()->TryTake(), "de-fra");
  board().tell(ipc::Notice::kTryWorked);
  auto after = Call("501", Op("state"));
  EXPECT_FALSE(after.trying);
  EXPECT_FALSE(after.stable_since.IsZero());
  EXPECT_EQ(after.batch->notice, "TRY_WORKED");
}

TEST_F(SessionTest, KillSwitchOffInAnUpdateLiftsTheOwnersBlock) {
  Connect(true);
  road->AnswerMonitor("TUNNEL_FAILED");
  ASSERT_TRUE(BlockedAndDown());
  auto r = Op("update");
  r.update = ipc::Update{.prefs = ipc::Prefs{.protocol = "auto", .kill_switch = false}};
  EXPECT_TRUE(Call("502", r).blocked);  // not the owner's to lift
  EXPECT_TRUE(core.blocked);
  EXPECT_EQ(Call("501", r).error, "");
  EXPECT_FALSE(core.blocked);
}

TEST_F(SessionTest, StateCountsTheEngineAndReplacedEngines) {
  Connect(false);
  core.counters = {.up = 10, .down = 20};
  EXPECT_EQ(Call("501", Op("state")).up, 0);  // nothing counts before a protocol is up
  board().setProtocol("wireguard");
  auto s = Call("501", Op("state"));
  EXPECT_EQ(s.protocol, "wireguard");
  EXPECT_EQ(s.up, 10);
  EXPECT_EQ(s.down, 20);
  EXPECT_EQ(s.location_id, "nl-ams");
  EXPECT_EQ(s.country_code, "NL");
  EXPECT_EQ(s.city.at("en"), "Amsterdam");
}

TEST_F(SessionTest, StateReusesAReadingOfTheEngineForASecondAndNeverAcrossEngines) {
  Connect(false);
  std::atomic<int> reads = 0;
  core.on_stats = [&] { ++reads; };
  const auto up = [&] { return Call("501", Op("state")).up; };
  const auto set = [&](std::int64_t n) {
    std::lock_guard lock(core.mu);
    core.counters = {.up = n, .down = n};
  };

  board().setProtocol("wireguard");
  set(10);
  EXPECT_EQ(up(), 10);
  set(30);
  clock.Advance(999ms);
  EXPECT_EQ(up(), 10);  // fresh enough: the engine is not asked
  EXPECT_EQ(reads, 1);
  clock.Advance(1ms);
  EXPECT_EQ(up(), 30);
  EXPECT_EQ(reads, 2);
  clock.Advance(-5s);  // a clock set back does not make an old reading fresh
  EXPECT_EQ(up(), 30);
  EXPECT_EQ(reads, 3);

  // A replaced engine is read at once, and its predecessor is counted once.
  board().fold(core.Stats());  // reads the old engine: 30 joins the base
  board().setProtocol("xray");
  set(5);
  EXPECT_EQ(up(), 35);
  set(7);
  EXPECT_EQ(up(), 35);
  board().setProtocol("wireguard");
  EXPECT_EQ(up(), 37);
  EXPECT_EQ(reads, 6);
}

TEST_F(SessionTest, AStoppedSessionKeepsMemoryAndHostState) {
  auto start = MakeStart(false);
  start.memory = {proto::Remembered{"wifi:AS1", "normal", {"wireguard", ""}, clock.Now()}};
  start.hosts.last_good = "api1.example.net";
  ASSERT_EQ(Call("501", StartOp(start)).error, "");
  road->AnswerFirst("");
  ASSERT_TRUE(Eventually([&] { return Status() == "connected"; }));
  auto stopped = Call("501", Op("stop"));
  EXPECT_EQ(stopped.status, "disconnected");
  EXPECT_EQ(stopped.memory.size(), 1u);
  EXPECT_EQ(stopped.last_good, "api1.example.net");
  // Clean-up took the tunnel, the routes and the gate down.
  auto calls = core.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "gate off"), calls.end());
  EXPECT_TRUE(core.routes.empty());
}

TEST_F(SessionTest, RoutesAddDirectPrefixesOnlyWhenTheyApply) {
  auto start = MakeStart(false);
  start.country = "IR";
  start.prefs.direct_sites = true;
  start.routes = proto::DirectRoutes{
      .version = 1, .country_code = "IR", .ipv4 = {"5.22.0.0/17", "2.144.0.0/14"}};
  Connection(board()).routes(start, *base::Addr::Parse("203.0.113.10"));
  EXPECT_EQ(core.routes,
            (std::vector<std::string>{"203.0.113.10/32", "2.144.0.0/14", "5.22.0.0/17"}));
  ASSERT_TRUE(core.route_changed);

  start.prefs.kill_switch = true;
  Connection(board()).routes(start, *base::Addr::Parse("2001:db8::1"));
  EXPECT_EQ(core.routes, (std::vector<std::string>{"2001:db8::1/128"}));
}

TEST_F(SessionTest, BatchConfigsStayWithinTheirBoundKeepingTheNewest) {
  const std::string big(100 * 1024, 'x');
  Call("501", Op("state"));  // the batch belongs to this user from now on
  for (int i = 0; i < 20; ++i) {
    board().add([&](ipc::Batch& b) {
      b.configs.push_back({"{\"n\":" + std::to_string(i) + ",\"pad\":\"" + big + "\"}"});
    });
  }
  auto s = Call("501", Op("state"));
  ASSERT_TRUE(s.batch);
  EXPECT_LE(s.batch->configs.size(), Session::kMaxConfigs);
  EXPECT_LE(json::Encode(s).size(), ipc::kMaxMessage);
  EXPECT_NE(s.batch->configs.back().text.find("\"n\":19"), std::string::npos);
}

TEST_F(SessionTest, AHungSessionAborts) {
  Connect(false);
  road->deaf = true;
  std::thread release([&] {
    std::this_thread::sleep_for(500ms);
    road->deaf = false;
  });
  Call("501", Op("stop"));
  release.join();
  EXPECT_EQ(aborts, 1);
}

TEST_F(SessionTest, CloseEndsTheSessionLiftsTheBlockAndRefusesStarts) {
  Connect(true);
  session->Close();
  EXPECT_FALSE(core.blocked);
  EXPECT_EQ(Status(), "disconnected");
  EXPECT_EQ(Call("501", StartOp(MakeStart(false))).error, "busy");
}

}  // namespace
}  // namespace tunnel

namespace tunnel {
namespace {

TEST_F(SessionTest, AStopDuringTheFirstConnectionNeverCountsAsUp) {
  ASSERT_EQ(Call("501", StartOp(MakeStart(true))).error, "");
  auto stopped = Call("501", Op("stop"));
  EXPECT_EQ(stopped.status, "disconnected");
  EXPECT_TRUE(stopped.connected_at.IsZero());
  EXPECT_EQ(road->monitors, 0);  // the tunnel was never watched as if it were up
  auto hold = Op("stop");
  hold.hold = true;
  EXPECT_FALSE(Call("501", hold).blocked);
}

// A clock the test moves by hand, whose sleeps end when the clock has moved far enough.
class SleepClock {
 public:
  base::Time Now() {
    std::lock_guard lock(mu_);
    return t_;
  }
  void Advance(std::chrono::nanoseconds d) {
    {
      std::lock_guard lock(mu_);
      t_ = t_.Add(d);
    }
    moved_.notify_all();
  }
  // How many sleeps have begun.
  int Sleeps() {
    std::lock_guard lock(mu_);
    return sleeps_;
  }
  bool Sleep(const base::Context& ctx, std::chrono::nanoseconds d) {
    std::unique_lock lock(mu_);
    ++sleeps_;
    const auto until = t_.Add(d);
    while (t_ < until && !ctx.Done()) moved_.wait_for(lock, 1ms);
    return !ctx.Done();
  }

 private:
  std::mutex mu_;
  std::condition_variable moved_;
  base::Time t_ = base::Time::FromUnix(1'800'000'000);
  int sleeps_ = 0;
};

TEST(SessionLeaseTest, TheGuardTicksOnTheSessionsOwnClock) {
  SleepClock clock;
  FakeCore core;
  Settings settings;
  settings.tick = 1h;  // one tick of real time would outlast the test
  settings.lease = 60s;
  settings.now = [&] { return clock.Now(); };
  settings.sleep = [&](const base::Context& ctx, std::chrono::nanoseconds d) {
    return clock.Sleep(ctx, d);
  };
  Session session(core, "1.0.0-13", std::make_unique<ScriptRoad>(), settings);
  const auto alive_calls = [&] {
    const auto calls = core.Calls();
    return std::count(calls.begin(), calls.end(), "alive 77 501");
  };

  session.Blocked("501", 77);
  ASSERT_TRUE(core.blocked);
  ASSERT_TRUE(Eventually([&] { return clock.Sleeps() == 1; }));

  // Past the lease but within the tick: the guard has not looked yet.
  core.alive = false;
  clock.Advance(30min);
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(core.blocked);
  EXPECT_EQ(alive_calls(), 0);

  // The tick ends while the owner's process still runs: the block stays.
  core.alive = true;
  clock.Advance(30min);
  ASSERT_TRUE(Eventually([&] { return alive_calls() == 1; }));
  EXPECT_TRUE(core.blocked);
  ASSERT_TRUE(Eventually([&] { return clock.Sleeps() == 2; }));

  // At the next tick the process is gone: the block is lifted.
  core.alive = false;
  clock.Advance(1h);
  ASSERT_TRUE(Eventually([&] { return !core.blocked; }));
  EXPECT_EQ(alive_calls(), 2);
}

}  // namespace
}  // namespace tunnel
