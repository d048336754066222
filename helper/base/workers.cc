#include "base/workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace base {

struct Workers::State {
  const std::chrono::milliseconds linger;
  const std::size_t keep;

  mutable std::mutex mu;  // guards every member below
  std::condition_variable wake;
  // Tasks handed to a waiting worker; each took one off `idle` when it was queued, so the
  // workers waiting are `idle` plus the tasks queued.
  std::deque<std::move_only_function<void()>> queue;
  std::size_t idle = 0;
  std::size_t alive = 0;
  bool stopped = false;
};

Workers::Workers(std::chrono::milliseconds linger, std::size_t keep)
    : state_(std::make_shared<State>(linger, keep)) {}

Workers::~Workers() { Stop(); }

bool Workers::Run(std::move_only_function<void()> task) {
  std::unique_lock lock(state_->mu);
  if (state_->stopped) return false;
  if (state_->idle > 0) {
    --state_->idle;
    state_->queue.push_back(std::move(task));
    state_->wake.notify_one();
    return true;
  }
  ++state_->alive;
  lock.unlock();
  try {
    std::thread(Loop, state_, std::move(task)).detach();
    return true;
  } catch (const std::system_error&) {
    lock.lock();
    --state_->alive;
    return false;
  }
}

void Workers::Stop() {
  std::lock_guard lock(state_->mu);
  state_->stopped = true;
  state_->wake.notify_all();
}

std::size_t Workers::Idle() const {
  std::lock_guard lock(state_->mu);
  return state_->idle + state_->queue.size();
}

std::size_t Workers::Alive() const {
  std::lock_guard lock(state_->mu);
  return state_->alive;
}

void Workers::Loop(const std::shared_ptr<State>& state, std::move_only_function<void()> task) {
  for (;;) {
    task();
    task = nullptr;  // what the task held goes before the wait, not after it
    std::unique_lock lock(state->mu);
    if (state->stopped || state->idle + state->queue.size() >= state->keep) break;
    ++state->idle;
    state->wake.wait_for(lock, state->linger,
                         [&] { return !state->queue.empty() || state->stopped; });
    if (!state->queue.empty()) {
      task = std::move(state->queue.front());
      state->queue.pop_front();
      continue;
    }
    --state->idle;
    break;
  }
  std::lock_guard lock(state->mu);
  --state->alive;
}

}  // namespace base
