/*
 * Passes the first refusals of each caller straight to the sink and counts the rest per user for a
 * summary. No timer runs here: an interval starts with a refusal and ends when a later Refused or
 * Flush finds it over.
 */
#include "macsock/refusals.h"

#include <fmt/format.h>

namespace macsock {

RefusalLog::RefusalLog(std::function<void(const std::string&)> sink, Limits limits)
    : sink_(std::move(sink)), limits_(limits) {}

void RefusalLog::Refused(const RefusedCaller& caller, const std::string& line,
                         Clock::time_point now) {
  std::lock_guard lock(mu_);
  // Ends an interval that is already over, so this refusal draws on the next one's budget.
  FlushLocked(now);
  // A caller that comes back after a quiet interval is told of again.
  if (last_ && now - *last_ >= limits_.interval) callers_.clear();
  last_ = now;
  if (!started_) started_ = now;

  auto it = callers_.find(caller);
  if (it == callers_.end() && callers_.size() < limits_.callers) {
    it = callers_.emplace(caller, 0).first;
  }
  // Counts in callers_ outlive the interval: by default a caller refused every second gets 3 lines
  // in all, not 3 a minute.
  if (it != callers_.end() && it->second < limits_.first_per_caller && written_ < limits_.lines) {
    ++it->second;
    ++written_;
    sink_(line);
    return;
  }
  // A user already in the map keeps its own count even when the map is full.
  if (held_.contains(caller.uid) || held_.size() < limits_.users) {
    ++held_[caller.uid];
  } else {
    ++held_others_;
  }
}

void RefusalLog::Flush(Clock::time_point now, bool ended) {
  std::lock_guard lock(mu_);
  FlushLocked(now, ended);
}

std::optional<RefusalLog::Clock::time_point> RefusalLog::Due() const {
  std::lock_guard lock(mu_);
  if (!started_ || (held_.empty() && held_others_ == 0)) return std::nullopt;
  return *started_ + limits_.interval;
}

void RefusalLog::FlushLocked(Clock::time_point now, bool ended) {
  if (!started_ || (!ended && now < *started_ + limits_.interval)) return;
  if (!held_.empty() || held_others_ != 0) {
    std::uint64_t total = held_others_;
    std::string users;
    for (const auto& [uid, count] : held_) {
      total += count;
      users += fmt::format("{}user {}: {}", users.empty() ? "" : ", ", uid, count);
    }
    if (held_others_ != 0) {
      users += fmt::format("{}other users: {}", users.empty() ? "" : ", ", held_others_);
    }
    // Measured up to `now`, so a late flush can report 75 s for a 60 s interval.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *started_);
    sink_(fmt::format("refused: {} more in the last {} s ({})", total, seconds.count(), users));
  }
  started_.reset();
  written_ = 0;
  held_.clear();
  held_others_ = 0;
}

}  // namespace macsock
