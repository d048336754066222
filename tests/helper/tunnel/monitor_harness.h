// A running session whose monitor watches the tunnel, on a clock the test drives, with a
// service that answers entitlement and connect requests as each test scripts them.
#pragma once

#include <gtest/gtest.h>

#include "service_harness.h"

namespace tunnel::testing {

using namespace std::chrono_literals;
using hosts::testing::Reply;
using hosts::testing::Seen;

inline constexpr char kNetwork[] = "wifi|AS3320";
inline constexpr char kEntitlementPath[] = "/v1/me/entitlement";
inline constexpr char kConnectPath[] = "/v1/connect";

// A normal WireGuard record (its order names a raw step that it has no part for).
inline std::string NormalAnswer() { return Fixture("ipc/connect-normal.json"); }

inline ipc::Start MakeStart(const std::string& config, std::optional<ipc::Auto> automatic = {}) {
  auto start = *json::Decode<ipc::Start>(Fixture("ipc/start-minimal.json"));
  start.networks = {{"wifi", "AS3320"}};
  start.automatic = std::move(automatic);
  start.config = json::Raw{config};
  return start;
}

inline Reply Entitled(bool serving = true, bool stealth_exhausted = false) {
  return {.body = std::string(R"({"serving":)") + (serving ? "true" : "false") +
                  R"(,"stealth":{"exhausted":)" + (stealth_exhausted ? "true" : "false") +
                  R"(},"normal":{"throttled":false}})"};
}
inline Reply Code(int status, const std::string& code) {
  return {.status = status, .body = R"({"error":{"code":")" + code + R"("}})"};
}

// Everything the batches handed out since the last look, in order.
struct Outcome {
  std::vector<std::string> notices;
  std::string stop_reason;
  std::vector<proto::Report> reports;
  std::optional<proto::Kinds> kinds;
};

class MonitorHarness : public ServiceHarness {
 public:
  using Times = std::vector<std::chrono::nanoseconds>;

 protected:
  void SetUp() override {
    Fresh();
    Serve([this](const Seen& seen) {
      std::function<void()> hook;
      Reply reply;
      {
        std::lock_guard lock(service_mu_);
        if (seen.target == kEntitlementPath) return entitled_;
        reply = connects_.empty() ? Reply{.drop = true}
                                  : connects_[std::min(served_++, connects_.size() - 1)];
        hook = on_connect_;
      }
      if (hook) hook();
      return reply;
    });
    at = [this](base::Time now) { Dispatch(now); };
  }

  // What the service answers: the entitlement, connect requests in turn (the last one
  // repeats; none: no answer), and what happens as a connect request arrives.
  void Entitlement(Reply r) {
    std::lock_guard lock(service_mu_);
    entitled_ = std::move(r);
  }
  void Connects(std::vector<Reply> replies, std::function<void()> hook = nullptr) {
    std::lock_guard lock(service_mu_);
    connects_ = std::move(replies);
    served_ = 0;
    on_connect_ = std::move(hook);
  }

  // Starts a session whose first connection comes up and whose monitor then runs; answers
  // the monitor's code once it has ended and the session with it.
  std::string Monitor(const ipc::Start& start) {
    Make();
    {
      std::lock_guard lock(events_mu_);
      watched_ = base::Time{};
    }
    auto ended = std::make_shared<std::promise<std::string>>();
    road->first = [this](Connection& s, const base::Context& ctx) {
      driver = std::this_thread::get_id();
      return s.first(ctx);
    };
    road->monitor = [this, ended](Connection& s, const base::Context& ctx) {
      auto [child, stop] = ctx.WithCancel();
      {
        std::lock_guard lock(events_mu_);
        stopper_ = stop;
        watched_ = Now();
      }
      const auto code = s.monitor(child);
      ended_at_ = Since();
      ended->set_value(code);
      return code;
    };
    auto request = Op("start");
    request.start = start;
    EXPECT_EQ(session->Handle("501", 100, request).error, "");
    auto result = ended->get_future();
    if (result.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << "the monitor never ended";
      return "(running)";
    }
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (State().status != "disconnected" && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(1ms);
    }
    return result.get();
  }

  // Time since the monitor began.
  std::chrono::nanoseconds Since() {
    std::lock_guard lock(events_mu_);
    return Now().Sub(watched_);
  }

  // Runs `fn` on the session's task, once, when the clock first reaches `offset` from the
  // monitor's beginning.
  void At(std::chrono::nanoseconds offset, std::function<void()> fn) {
    std::lock_guard lock(events_mu_);
    events_.push_back({offset, std::move(fn)});
  }
  // Runs `fn` at every move of the clock while the monitor runs.
  void Every(std::function<void(std::chrono::nanoseconds)> fn) {
    std::lock_guard lock(events_mu_);
    every_ = std::move(fn);
  }
  // Before the next case of a table: no session, no events, no engine history.
  void Fresh() {
    session.reset();
    {
      std::lock_guard lock(events_mu_);
      events_.clear();
      every_ = nullptr;
      watched_ = base::Time{};
    }
    asked_before_ = server ? Requests().size() : 0;
    core.alive = true;
    core.online = true;
    core.adapter_up = true;
    std::lock_guard lock(core.mu);
    core.launches.clear();
    core.probes.clear();
    core.calls.clear();
    core.handshake_after = 0s;
    core.carries = {"wireguard", "xray raw"};
    core.xray_refusal.clear();
  }

  // Ends the monitor as a stop would (called from an event).
  void Stop() {
    std::lock_guard lock(events_mu_);
    stopper_.request_stop();
  }

  // When each engine start was asked for, from the monitor's beginning (the first
  // connection's start comes before it, at zero).
  Times Launches() {
    Times out;
    base::Time from;
    {
      std::lock_guard lock(events_mu_);
      from = watched_;
    }
    for (const auto& l : core.Launches()) out.push_back(l.at.Sub(from));
    return out;
  }

  // The requests of this case for the path; all of them without one.
  std::vector<Seen> Asked(const std::string& path = "") {
    auto all = Requests();
    std::vector<Seen> out;
    for (auto i = asked_before_; i < all.size(); ++i) {
      if (path.empty() || all[i].target == path) out.push_back(std::move(all[i]));
    }
    return out;
  }

  Outcome Drain() {
    Outcome o;
    for (;;) {
      auto b = TakeBatch();
      if (b.id.empty()) return o;
      if (!b.notice.empty()) o.notices.push_back(b.notice);
      if (!b.stop_reason.empty()) o.stop_reason = b.stop_reason;
      o.reports.insert(o.reports.end(), b.reports.begin(), b.reports.end());
      if (b.kinds) o.kinds = b.kinds;
    }
  }

  // The WireGuard peer stops shaking hands: the last handshake stays where it is.
  void FreezeHandshake() {
    const auto now = Now();
    std::lock_guard lock(core.mu);
    core.handshake_after.reset();
    core.counters.handshake = now.Unix();
  }
  void ShakeHands() {
    std::lock_guard lock(core.mu);
    core.handshake_after = 0s;
  }
  void Carry(std::set<std::string> engines) {
    std::lock_guard lock(core.mu);
    core.carries = std::move(engines);
  }
  // What the route follower does when the system's routes change.
  void RoutesChanged() {
    std::function<void()> poke;
    {
      std::lock_guard lock(core.mu);
      poke = core.route_changed;
    }
    ASSERT_TRUE(poke);
    poke();
  }

  std::chrono::nanoseconds ended_at_{};
  std::size_t asked_before_ = 0;  // requests the service saw before this case

 private:
  struct Event {
    std::chrono::nanoseconds offset;
    std::function<void()> fn;
    bool fired = false;
  };

  void Dispatch(base::Time now) {
    std::vector<std::function<void()>> due;
    std::function<void(std::chrono::nanoseconds)> every;
    std::chrono::nanoseconds since{};
    {
      std::lock_guard lock(events_mu_);
      if (watched_.IsZero()) return;
      since = now.Sub(watched_);
      for (auto& e : events_) {
        if (!e.fired && since >= e.offset) {
          e.fired = true;
          due.push_back(e.fn);
        }
      }
      every = every_;
    }
    for (const auto& fn : due) fn();
    if (every) every(since);
  }

  std::mutex service_mu_;
  Reply entitled_ = Entitled();
  std::vector<Reply> connects_;
  std::size_t served_ = 0;
  std::function<void()> on_connect_;

  std::mutex events_mu_;
  base::Time watched_;  // when the monitor began
  std::stop_source stopper_;
  std::vector<Event> events_;
  std::function<void(std::chrono::nanoseconds)> every_;
};

}  // namespace tunnel::testing
