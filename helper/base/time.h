// Points in time as the control protocol carries them: RFC 3339 to the nanosecond.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// A point in time with the zone it is written in. The zero value (year 1,
// 00:00:00 UTC) stands for "no point in time"; the range reaches year 9999,
// which the application's "pinned without end" (year 4001) needs.
class Time {
 public:
  Time() = default;

  static Time Now();
  static Time FromSys(std::chrono::sys_time<std::chrono::nanoseconds> t);
  static Time FromUnix(std::int64_t seconds, std::int32_t nanos = 0);

  // Parses RFC 3339 ("2026-01-02T03:04:05.123Z", "...+03:30"); none when malformed.
  static std::optional<Time> Parse(std::string_view text);

  // RFC 3339 with the nanoseconds trimmed of trailing zeros, in the time's zone:
  // the daemon's local zone unless the time was parsed with an offset or made UTC.
  [[nodiscard]] std::string Format() const;

  [[nodiscard]] bool IsZero() const { return sec_ == kZeroSec && nsec_ == 0; }
  [[nodiscard]] std::int64_t Unix() const { return sec_; }
  [[nodiscard]] std::int32_t Nanos() const { return nsec_; }
  [[nodiscard]] Time UTC() const;
  [[nodiscard]] Time Add(std::chrono::nanoseconds d) const;
  // this minus other, saturating at the limits of the duration type.
  [[nodiscard]] std::chrono::nanoseconds Sub(const Time& other) const;
  [[nodiscard]] std::chrono::sys_time<std::chrono::nanoseconds> Sys() const;

  // Comparison is by instant; the zone only affects how the time is written.
  friend bool operator==(const Time& a, const Time& b) {
    return a.sec_ == b.sec_ && a.nsec_ == b.nsec_;
  }
  friend auto operator<=>(const Time& a, const Time& b) {
    if (auto c = a.sec_ <=> b.sec_; c != 0) return c;
    return a.nsec_ <=> b.nsec_;
  }

 private:
  static constexpr std::int64_t kZeroSec = -62135596800;  // 0001-01-01T00:00:00Z

  std::int64_t sec_ = kZeroSec;
  std::int32_t nsec_ = 0;
  // Offset east of UTC in seconds; none means the local zone at that instant.
  std::optional<std::int32_t> offset_ = 0;
};

}  // namespace base
