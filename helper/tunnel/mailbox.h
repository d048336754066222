// A queue with room for one value, fed without waiting: a full box drops the new value.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace tunnel {

template <typename T>
class Mailbox {
 public:
  // Never waits; false when the box already holds a value.
  bool TryPut(T value) {
    {
      std::lock_guard lock(mu_);
      if (value_) return false;
      value_ = std::move(value);
      if (waker_) waker_->request_stop();
    }
    cv_.notify_all();
    return true;
  }

  // Asks `source` to stop when a value arrives (at once when one waits already), so that a
  // wait on a context ends with the box; none withdraws the request.
  void Wake(std::optional<std::stop_source> source) {
    std::lock_guard lock(mu_);
    waker_ = std::move(source);
    if (waker_ && value_) waker_->request_stop();
  }

  std::optional<T> TryTake() {
    std::lock_guard lock(mu_);
    return std::exchange(value_, std::nullopt);
  }

  // Waits up to `timeout` for a value, or until a stop is requested.
  template <typename Rep, typename Period>
  std::optional<T> Take(std::stop_token stop, std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, stop, timeout, [&] { return value_.has_value(); });
    return std::exchange(value_, std::nullopt);
  }

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::optional<T> value_;
  std::optional<std::stop_source> waker_;
};

}  // namespace tunnel
