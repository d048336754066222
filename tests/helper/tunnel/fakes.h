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
  bool Adapter() override { return adapter_up; }
  std::pair<std::string, bool> Interface() override { return {"wifi", true}; }
  hosts::Sender Outside() override { return outside; }
  hosts::Sender Through() override { return through; }
  base::Result<void> Probe(const base::Context&, const std::string& host) override {
    Record("probe " + host);
    return {};
  }
  base::Result<void> StartWireGuard(const std::string&, const proto::Adapter&) override {
    Record("start wireguard");
    return {};
  }
  base::Result<void> StartXray(const proto::Xray&, const proto::Adapter&) override {
    Record("start xray");
    return {};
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
  std::atomic<bool> adapter_up{true};
  hosts::Sender outside;
  hosts::Sender through;
  std::atomic<bool> blocked{false};
  std::atomic<bool> fail_block{false};
  Counters counters;
};

// First and Monitor wait until the test answers them (or the session is stopped).
class ScriptRoad : public Road {
 public:
  std::string First(Session&, const base::Context& ctx) override { return Wait(first_, ctx); }
  std::string Monitor(Session&, const base::Context& ctx) override {
    ++monitors;
    return Wait(monitor_, ctx);
  }
  std::pair<bool, std::string> Retry(Session&, const base::Context&) override {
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

}  // namespace tunnel::testing
