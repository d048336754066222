// Test doubles for the tunnel session: a recording Core with scriptable engines, and Roads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tunnel/board.h"
#include "tunnel/road.h"

namespace tunnel::testing {

// One engine start as the test scripts it: how long it takes and how it ends.
struct EngineStart {
  std::chrono::nanoseconds takes{};
  std::string error;  // empty: the engine runs
};

// What the core saw when an engine was asked to start.
struct Launch {
  std::string engine;  // "wireguard", "xray raw" or "xray xhttp"
  proto::Adapter adapter;
  std::string text;  // the WireGuard configuration text
  bool gated = false;
  std::vector<std::string> routes;
  base::Time at;  // when the start was asked for
};

class FakeCore : public Core {
 public:
  bool Adapter() override { return adapter_up; }
  std::pair<std::string, bool> Interface() override {
    std::lock_guard lock(mu);
    std::pair<std::string, bool> out{interface_class, online};
    ++looks;  // after reading `online`: a look counted has seen the network as it was
    return out;
  }
  hosts::Sender Outside() override { return outside; }
  hosts::Sender Through() override { return through; }
  base::Result<void> Probe(const base::Context& ctx, const std::string& host) override {
    std::string engine;
    {
      std::lock_guard lock(mu);
      probes.push_back(host);
      engine = running;
    }
    if (engine.empty()) return base::Fail("nothing runs");
    if (ctx.Done()) return base::Fail("context deadline exceeded");
    std::lock_guard lock(mu);
    if (!carries.contains(engine) || Since() < probe_after) return base::Fail("probe: timeout");
    return {};
  }
  base::Result<void> StartWireGuard(const std::string& text,
                                    const proto::Adapter& adapter) override {
    return Launched({"wireguard", adapter, text});
  }
  base::Result<void> StartXray(const proto::Xray& part, const proto::Adapter& adapter) override {
    Launch l{"xray " + part.outbound.stream.network, adapter};
    {
      std::lock_guard lock(mu);
      if (!xray_refusal.empty()) {
        l.at = now ? now() : base::Time{};
        launches.push_back(l);
        calls.push_back("start " + l.engine);
        return base::Fail(xray_refusal);
      }
    }
    return Launched(std::move(l));
  }
  bool Alive(std::uint32_t pid, const std::string& uid) override {
    Record("alive " + std::to_string(pid) + " " + uid);
    return alive;
  }
  base::Result<void> Block(bool on) override {
    Record(on ? "block on" : "block off");
    if (on && fail_block) return base::Fail("pf: load");
    blocked = on;
    return {};
  }
  base::Result<void> Gate(bool on) override {
    Record(on ? "gate on" : "gate off");
    std::lock_guard lock(mu);
    if (on && !gate_error.empty()) return base::Fail(gate_error);
    gated = on;
    return {};
  }
  void Routes(std::vector<base::Prefix> prefixes, std::function<void()> changed) override {
    std::lock_guard lock(mu);
    routes.clear();
    for (const auto& p : prefixes) routes.push_back(p.String());
    route_changed = std::move(changed);
    calls.push_back("routes");
  }
  Counters Stats() override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mu);
      hook = on_stats;
    }
    if (hook) hook();
    std::lock_guard lock(mu);
    auto c = counters;
    if (running == "wireguard" && handshake_after && Since() >= *handshake_after) {
      c.handshake = now().Unix();
    }
    return c;
  }
  void Stop() override {
    std::lock_guard lock(mu);
    calls.push_back("stop");
    running.clear();
  }

  void Record(const std::string& call) {
    std::lock_guard lock(mu);
    calls.push_back(call);
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(mu);
    return calls;
  }
  void Clear() {
    std::lock_guard lock(mu);
    calls.clear();
  }

  std::vector<Launch> Launches() {
    std::lock_guard lock(mu);
    return launches;
  }
  std::vector<std::string> Engines() {
    std::lock_guard lock(mu);
    std::vector<std::string> engines;
    for (const auto& l : launches) engines.push_back(l.engine);
    return engines;
  }
  std::vector<std::string> Probes() {
    std::lock_guard lock(mu);
    return probes;
  }

  std::mutex mu;  // guards every member below that is not atomic
  std::vector<std::string> calls;
  std::vector<std::string> routes;
  std::function<void()> route_changed;
  std::atomic<bool> alive{true};
  std::atomic<bool> adapter_up{true};
  hosts::Sender outside;
  hosts::Sender through;
  std::atomic<bool> blocked{false};
  std::atomic<bool> fail_block{false};
  Counters counters;  // a started engine counts from zero

  // The test's clock: engine starts move it by their duration; handshakes and
  // probes read it. Both must be set before an engine starts.
  std::function<base::Time()> now;
  std::function<void(std::chrono::nanoseconds)> elapse;

  std::string interface_class = "wifi";
  std::atomic<bool> online{true};  // a physical network is present
  std::atomic<int> looks{0};       // calls of Interface
  std::deque<EngineStart> starts;  // one taken per engine start; none left: starts at once
  std::string xray_refusal;        // every proxy-engine start fails with it, at once
  std::set<std::string> carries;   // engines whose tunnel carries traffic, as Launch names them
  std::chrono::nanoseconds probe_after{};  // probes pass only this long after the start
  std::optional<std::chrono::nanoseconds> handshake_after;  // none: WireGuard never shakes hands
  std::string gate_error;
  std::function<void()> on_stats;  // runs as the counters are read, before they are
  bool gated = false;
  std::string running;  // the engine that runs, as Launch names it
  base::Time started;   // when it started
  std::vector<Launch> launches;
  std::vector<std::string> probes;

 private:
  std::chrono::nanoseconds Since() { return now().Sub(started); }  // mu held

  base::Result<void> Launched(Launch l) {
    EngineStart script;
    {
      std::lock_guard lock(mu);
      calls.push_back("start " + l.engine);
      l.gated = gated;
      l.routes = routes;
      l.at = now ? now() : base::Time{};
      launches.push_back(l);
      if (!starts.empty()) {
        script = starts.front();
        starts.pop_front();
      }
    }
    if (script.takes.count() > 0 && elapse) elapse(script.takes);  // the clock's hooks may call in
    if (!script.error.empty()) return base::Fail(script.error);
    std::lock_guard lock(mu);
    running = l.engine;
    started = now ? now() : base::Time{};
    counters = {};
    return {};
  }
};

// First and Monitor wait until the test answers them (or the session is stopped).
class ScriptRoad : public Road {
 public:
  std::string First(Board&, const base::Context& ctx) override { return Wait(first_, ctx); }
  std::string Monitor(Board&, const base::Context& ctx) override {
    ++monitors;
    return Wait(monitor_, ctx);
  }
  std::pair<bool, std::string> Retry(Board&, const base::Context&) override {
    return {false, "SERVER_UNREACHABLE"};
  }

  void AnswerFirst(const std::string& code) { Answer(first_, code); }
  void AnswerMonitor(const std::string& code) { Answer(monitor_, code); }
  // Makes the task ignore stop requests, as a hung engine would.
  std::atomic<bool> deaf{false};
  std::atomic<int> monitors{0};

 private:
  std::string Wait(std::optional<std::string>& slot, const base::Context& ctx) {
    std::unique_lock lock(mu_);
    for (;;) {
      if (slot) return *std::exchange(slot, std::nullopt);
      if (ctx.Cancelled() && !deaf) return "";
      cv_.wait_for(lock, std::chrono::milliseconds(2));
    }
  }
  void Answer(std::optional<std::string>& slot, const std::string& code) {
    std::lock_guard lock(mu_);
    slot = code;
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<std::string> first_;
  std::optional<std::string> monitor_;
};

// Runs the test's own functions on the run's Connection; without one, First answers "" at
// once and Monitor waits for the end of the session.
class FnRoad : public Road {
 public:
  using Fn = std::function<std::string(Connection&, const base::Context&)>;

  std::string First(Board& board, const base::Context& ctx) override {
    run_.emplace(board);
    return first ? first(*run_, ctx) : "";
  }
  std::string Monitor(Board&, const base::Context& ctx) override {
    if (monitor) return monitor(*run_, ctx);
    while (!ctx.Done()) ctx.Sleep(std::chrono::hours(1));
    return "";
  }
  std::pair<bool, std::string> Retry(Board&, const base::Context&) override {
    return {false, "SERVER_UNREACHABLE"};
  }

  // The latest run's connection; read it on the session's task or once the run has ended.
  Connection& connection() { return *run_; }

  Fn first;  // set before the session starts
  Fn monitor;

 private:
  std::optional<Connection> run_;
};

// A clock the test moves by hand: Advance moves it, then runs `at` with the new time. It is
// guarded by its owner's mutex, which the owner also takes to change `clock` or `at`.
class HandClock {
 public:
  explicit HandClock(std::mutex& mu) : clock_mu_(mu) {}

  base::Time Now() {
    std::lock_guard lock(clock_mu_);
    return clock;
  }
  void Advance(std::chrono::nanoseconds d) {
    std::function<void(base::Time)> hook;
    base::Time now;
    {
      std::lock_guard lock(clock_mu_);
      clock = clock.Add(d);
      now = clock;
      hook = at;
    }
    if (hook) hook(now);
  }

  base::Time clock = base::Time::FromUnix(1'800'000'000);
  std::function<void(base::Time)> at;  // runs after every move of the clock

 private:
  std::mutex& clock_mu_;
};

}  // namespace tunnel::testing
