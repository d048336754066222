// Refused callers in the log, rate-limited so that no one outside can grow it without bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace macsock {

// Who was refused, as far as the log tells callers apart.
struct RefusedCaller {
  std::uint32_t uid = 0;
  std::string path;  // the caller's executable; empty when it could not be read

  friend auto operator<=>(const RefusedCaller&, const RefusedCaller&) = default;
};

// The first lines of each caller are written as they come; after that, and once the
// interval's line budget is spent, refusals are only counted, and one summary line per
// interval says how many there were for each user. At most `callers` callers are told
// apart; the list is forgotten only after an interval without a refusal. So an interval
// writes at most `lines` lines plus one summary, whatever the callers do.
class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    std::chrono::milliseconds interval = std::chrono::minutes(1);
    int first_per_caller = 3;
    int lines = 20;            // lines written as they come, per interval
    std::size_t callers = 64;  // callers told apart
    std::size_t users = 8;     // users named in a summary; the rest are counted together
  };

  explicit RefusalLog(std::function<void(const std::string&)> sink) : RefusalLog(sink, Limits{}) {}
  RefusalLog(std::function<void(const std::string&)> sink, Limits limits);

  // One refusal of `caller`, whose line would be `line`, at `now`.
  void Refused(const RefusedCaller& caller, const std::string& line, Clock::time_point now);
  // Writes the summary of an interval that has ended by `now`, if it has one; `ended`:
  // the refusals end here (the server stops), so the interval ends now.
  void Flush(Clock::time_point now, bool ended = false);
  // When Flush has a summary to write; none while nothing is held back.
  [[nodiscard]] std::optional<Clock::time_point> Due() const;

 private:
  void FlushLocked(Clock::time_point now, bool ended = false);

  const std::function<void(const std::string&)> sink_;
  const Limits limits_;

  // Guards every member below; the sink is called under it, so lines keep their order.
  mutable std::mutex mu_;
  std::optional<Clock::time_point> started_;     // of the interval; none before the first refusal
  std::optional<Clock::time_point> last_;        // the latest refusal
  int written_ = 0;                              // lines written in this interval
  std::map<RefusedCaller, int> callers_;         // lines written per caller
  std::map<std::uint32_t, std::uint64_t> held_;  // refusals not written, per user
  std::uint64_t held_others_ = 0;                // ... of users beyond `users`
};

}  // namespace macsock
