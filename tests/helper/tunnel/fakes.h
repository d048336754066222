// Test doubles for the tunnel session: a recording Core and a Road the test steers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tunnel/session.h"

namespace tunnel::testing {

class FakeCore : public Core {
 public:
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
    return {};
  }
  void Routes(std::vector<proto::Prefix> prefixes, std::function<void()> changed) override {
    std::lock_guard lock(mu);
    routes.clear();
    for (const auto& p : prefixes) routes.push_back(p.String());
    route_changed = std::move(changed);
    calls.push_back("routes");
  }
  Counters Stats() override { return counters; }
  void Stop() override { Record("stop"); }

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

  std::mutex mu;
  std::vector<std::string> calls;
  std::vector<std::string> routes;
  std::function<void()> route_changed;
  std::atomic<bool> alive{true};
  std::atomic<bool> blocked{false};
  std::atomic<bool> fail_block{false};
  Counters counters;
};

// First and Monitor wait until the test answers them (or the session is stopped).
class ScriptRoad : public Road {
 public:
  std::string First(Session&, std::stop_token stop) override { return Wait(first_, stop); }
  std::string Monitor(Session&, std::stop_token stop) override {
    ++monitors;
    return Wait(monitor_, stop);
  }
  std::pair<bool, std::string> Retry(Session&, std::stop_token) override {
    return {false, "SERVER_UNREACHABLE"};
  }

  void AnswerFirst(const std::string& code) { Answer(first_, code); }
  void AnswerMonitor(const std::string& code) { Answer(monitor_, code); }
  // Makes the task ignore stop requests, as a hung engine would.
  std::atomic<bool> deaf{false};
  std::atomic<int> monitors{0};

 private:
  std::string Wait(std::optional<std::string>& slot, std::stop_token stop) {
    std::unique_lock lock(mu_);
    for (;;) {
      if (slot) return *std::exchange(slot, std::nullopt);
      if (stop.stop_requested() && !deaf) return "";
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

}  // namespace tunnel::testing
