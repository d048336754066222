// Threads that run short tasks and stay a while for the next, so a task does not pay for
// starting and ending a thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace base {

// Every task gets a thread at once: an idle worker when one waits, a new one otherwise, so a
// task that blocks never holds up another. A worker with nothing to do waits `linger` for
// the next task and then ends; at most `keep` workers wait at a time. Workers are detached:
// a task must not use what may be gone before it ends (a task holds what it needs).
class Workers {
 public:
  Workers(std::chrono::milliseconds linger, std::size_t keep);
  // Stop().
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Starts `task`; false (and `task` not run) when stopped or no thread could be started.
  bool Run(std::move_only_function<void()> task);
  // Waiting workers end now and busy ones after their task; Run refuses from now on.
  void Stop();

  // Workers waiting for a task, and workers alive (waiting or busy).
  [[nodiscard]] std::size_t Idle() const;
  [[nodiscard]] std::size_t Alive() const;

 private:
  struct State;
  static void Loop(const std::shared_ptr<State>& state, std::move_only_function<void()> task);

  std::shared_ptr<State> state_;
};

}  // namespace base
