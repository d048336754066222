#include "base/timers.h"

#include <algorithm>
#include <iterator>

namespace base {
namespace {

template <typename Map>
void Erase(Map& pending, Timers::Id id) {
  const auto it =
      std::ranges::find_if(pending, [id](const auto& e) { return e.first.second == id; });
  if (it != pending.end()) pending.erase(it);
}

}  // namespace

ThreadTimers::ThreadTimers() : thread_([this](const std::stop_token& stop) { Loop(stop); }) {}

ThreadTimers::~ThreadTimers() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

Timers::Id ThreadTimers::After(Clock::duration delay, std::function<void()> fn) {
  std::lock_guard lock(mu_);
  const Id id = next_++;
  pending_.emplace(std::pair{Clock::now() + delay, id}, std::move(fn));
  wake_.notify_all();
  return id;
}

void ThreadTimers::Cancel(Id id) {
  std::lock_guard lock(mu_);
  Erase(pending_, id);
}

void ThreadTimers::Loop(const std::stop_token& stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    if (pending_.empty()) {
      wake_.wait(lock, stop, [this] { return !pending_.empty(); });
      continue;
    }
    const auto due = pending_.begin()->first.first;
    if (Clock::now() < due) {
      // Wakes early for a new, earlier timer or a stop; the loop then looks again.
      wake_.wait_until(lock, stop, due, [this, due] {
        return pending_.empty() || pending_.begin()->first.first < due;
      });
      continue;
    }
    auto fn = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    lock.unlock();
    fn();
    lock.lock();
  }
}

Timers::Id ManualTimers::After(Clock::duration delay, std::function<void()> fn) {
  std::lock_guard lock(mu_);
  const Id id = next_++;
  pending_.emplace(std::pair{now_ + delay, id}, std::move(fn));
  changed_.notify_all();
  return id;
}

void ManualTimers::Cancel(Id id) {
  std::lock_guard lock(mu_);
  Erase(pending_, id);
  changed_.notify_all();
}

void ManualTimers::Advance(Clock::duration d) {
  std::unique_lock lock(mu_);
  const auto until = now_ + d;
  while (!pending_.empty() && pending_.begin()->first.first <= until) {
    now_ = std::max(now_, pending_.begin()->first.first);
    auto fn = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    changed_.notify_all();
    lock.unlock();
    fn();
    lock.lock();
  }
  now_ = until;
}

Timers::Clock::time_point ManualTimers::Now() const {
  std::lock_guard lock(mu_);
  return now_;
}

std::size_t ManualTimers::Pending() const {
  std::lock_guard lock(mu_);
  return pending_.size();
}

bool ManualTimers::WaitForPending(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, limit, [&] { return pending_.size() >= n; });
}

}  // namespace base
