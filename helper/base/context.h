// Cancellation and deadlines for blocking work: a stop token plus an optional deadline.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "base/error.h"

namespace base {

// A Context is cheap to copy and never changes; narrower contexts are made from it
// with WithDeadline, WithTimeout and WithCancel. A default Context never ends.
class Context {
 public:
  using Clock = std::chrono::steady_clock;

  Context() = default;

  // Ends when a stop is requested on the token's source (a jthread's, for example).
  explicit Context(std::stop_token stop) : stop_(std::move(stop)) {}

  // A child that also ends at `deadline`; the earlier of the two deadlines holds.
  [[nodiscard]] Context WithDeadline(Clock::time_point deadline) const {
    Context child = *this;
    if (!child.deadline_ || deadline < *child.deadline_) child.deadline_ = deadline;
    return child;
  }

  [[nodiscard]] Context WithTimeout(Clock::duration d) const {
    return WithDeadline(Clock::now() + d);
  }

  // A child that also ends when the returned source is asked to stop. Stopping the
  // child leaves this context running; stopping this context stops the child.
  [[nodiscard]] std::pair<Context, std::stop_source> WithCancel() const {
    std::stop_source source;
    Context child = *this;
    child.stop_ = source.get_token();
    child.link_ = std::make_shared<Link>(link_, stop_, source);
    return {std::move(child), std::move(source)};
  }

  [[nodiscard]] bool Cancelled() const { return stop_.stop_requested(); }
  [[nodiscard]] bool Expired() const { return deadline_ && Clock::now() >= *deadline_; }
  [[nodiscard]] bool Done() const { return Cancelled() || Expired(); }

  [[nodiscard]] std::optional<Clock::time_point> Deadline() const { return deadline_; }
  [[nodiscard]] const std::stop_token& Token() const { return stop_; }

  // Why the context ended; meant for a context that is Done.
  [[nodiscard]] Error Err() const {
    if (Cancelled()) return {"context canceled"};
    return {"context deadline exceeded"};
  }

  // Waits for `d`, returning early when the context ends. True when it has ended.
  bool Sleep(Clock::duration d) const {
    auto until = Clock::now() + d;
    if (deadline_) until = std::min(until, *deadline_);
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_until(lock, stop_, until, [] { return false; });
    return Done();
  }

 private:
  // Forwards a stop from the parent's token to the child's source. It holds the
  // parent's own link so that a chain keeps working after the middle contexts are gone.
  struct Forward {
    std::stop_source target;
    void operator()() { target.request_stop(); }
  };
  struct Link {
    Link(std::shared_ptr<const Link> up, const std::stop_token& parent, std::stop_source target)
        : parent_link(std::move(up)), callback(parent, Forward{std::move(target)}) {}
    std::shared_ptr<const Link> parent_link;
    std::stop_callback<Forward> callback;
  };

  std::stop_token stop_;
  std::optional<Clock::time_point> deadline_;
  std::shared_ptr<const Link> link_;
};

}  // namespace base
