// Delayed work on a clock that tests can drive: settling periods and other one-shot timers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace base {

// Runs functions once after a delay. Work runs outside every lock of the timers, so it may
// itself schedule or cancel.
class Timers {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = std::uint64_t;

  virtual ~Timers() = default;
  // Runs `fn` once, `delay` from now. Ids are never 0 and never reused.
  virtual Id After(Clock::duration delay, std::function<void()> fn) = 0;
  // Forgets a pending run. A run that has begun is not waited for, so a function may cancel
  // its own timer; an unknown or spent id is ignored.
  virtual void Cancel(Id id) = 0;
};

// Real time: one thread of its own runs every due function in deadline order. Destroying it
// drops what is pending and waits for a run in progress.
class ThreadTimers final : public Timers {
 public:
  ThreadTimers();
  ~ThreadTimers() override;
  ThreadTimers(const ThreadTimers&) = delete;
  ThreadTimers& operator=(const ThreadTimers&) = delete;

  Id After(Clock::duration delay, std::function<void()> fn) override;
  void Cancel(Id id) override;

 private:
  void Loop(const std::stop_token& stop);

  std::mutex mu_;  // guards next_ and pending_
  std::condition_variable_any wake_;
  Id next_ = 1;
  std::map<std::pair<Clock::time_point, Id>, std::function<void()>> pending_;
  std::jthread thread_;  // last: it starts after, and stops before, the members it uses
};

// Test time: nothing runs until Advance, which runs what falls due on the caller's thread.
class ManualTimers final : public Timers {
 public:
  Id After(Clock::duration delay, std::function<void()> fn) override;
  void Cancel(Id id) override;

  // Moves the clock forward by `d`, running each function as its deadline is reached (in
  // deadline order, including those scheduled by the functions themselves).
  void Advance(Clock::duration d);
  [[nodiscard]] Clock::time_point Now() const;
  [[nodiscard]] std::size_t Pending() const;
  // Waits in real time until at least `n` runs are pending; false when `limit` passes first.
  // For work scheduled by another thread.
  bool WaitForPending(std::size_t n, std::chrono::milliseconds limit) const;

 private:
  mutable std::mutex mu_;  // guards every member below
  mutable std::condition_variable changed_;
  Clock::time_point now_{};
  Id next_ = 1;
  std::map<std::pair<Clock::time_point, Id>, std::function<void()>> pending_;
};

}  // namespace base
