/*
 * Parses a date by trying three fixed layouts in turn. Each layout function runs a `Scanner` over
 * the text from left to right, chaining its steps with `&&` so that the first mismatch ends the
 * attempt, and passes the numbers to `Make`, which checks the ranges and builds a UTC time. A
 * failed attempt leaves nothing behind, because the next layout starts a new `Scanner` on the
 * whole text.
 */
#include "hosts/http_date.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace hosts {
namespace {

constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Consumes the text from the front; every method fails once anything did not match.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  // Consumes `s` only on a full match, so after a failure another word can be tried at the same
  // place, as `OneOf` does.
  bool Lit(std::string_view s) {
    if (!rest_.starts_with(s)) return false;
    rest_.remove_prefix(s.size());
    return true;
  }
  // Exactly `n` digits.
  bool Digits(int n, int& out) {
    if (rest_.size() < static_cast<std::size_t>(n)) return false;
    // `out` may hold part of a number when this fails; it counts only after true.
    out = 0;
    for (int i = 0; i < n; ++i) {
      const char c = rest_[static_cast<std::size_t>(i)];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    rest_.remove_prefix(static_cast<std::size_t>(n));
    return true;
  }
  template <std::size_t N>
  bool OneOf(const std::array<std::string_view, N>& words, int& index) {
    // "Sun" also matches the start of "Sunday"; the separator checked next tells the two apart.
    for (std::size_t i = 0; i < N; ++i) {
      if (Lit(words[i])) {
        index = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }
  // "HH:MM:SS"
  bool Clock(int& h, int& m, int& s) {
    return Digits(2, h) && Lit(":") && Digits(2, m) && Lit(":") && Digits(2, s);
  }
  [[nodiscard]] bool End() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::optional<base::Time> Make(int year, int month, int day, int h, int m, int s) {
  using namespace std::chrono;
  // HTTP allows a leap second (60); the daemon's clock has none, so it reads as :59.
  if (h > 23 || m > 59 || s > 60) return std::nullopt;
  const year_month_day date{std::chrono::year{year},
                            std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // Refuses a day the month lacks, such as 00 or 30 Feb; 29 Feb passes in leap years only.
  if (!date.ok()) return std::nullopt;
  const auto t = sys_days{date} + hours{h} + minutes{m} + seconds{s == 60 ? 59 : s};
  return base::Time::FromUnix(t.time_since_epoch().count()).UTC();
}

std::optional<base::Time> ImfFixdate(std::string_view text) {
  Scanner sc(text);
  int wd = 0, day = 0, mon = 0, year = 0, h = 0, m = 0, s = 0;
  if (sc.OneOf(kDays, wd) && sc.Lit(", ") && sc.Digits(2, day) && sc.Lit(" ") &&
      sc.OneOf(kMonths, mon) && sc.Lit(" ") && sc.Digits(4, year) && sc.Lit(" ") &&
      sc.Clock(h, m, s) && sc.Lit(" GMT") && sc.End()) {
    // `mon` is an index into `kMonths`, so "Jan" is 0 and needs 1 added.
    return Make(year, mon + 1, day, h, m, s);
  }
  return std::nullopt;
}

std::optional<base::Time> Rfc850(std::string_view text, const base::Time& now) {
  Scanner sc(text);
  int wd = 0, day = 0, mon = 0, yy = 0, h = 0, m = 0, s = 0;
  if (!(sc.OneOf(kLongDays, wd) && sc.Lit(", ") && sc.Digits(2, day) && sc.Lit("-") &&
        sc.OneOf(kMonths, mon) && sc.Lit("-") && sc.Digits(2, yy) && sc.Lit(" ") &&
        sc.Clock(h, m, s) && sc.Lit(" GMT") && sc.End())) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const int this_year = static_cast<int>(year_month_day{floor<days>(now.Sys())}.year());
  // With `now` in 2024, "94" first reads as 2094, which is past 2074 and becomes 1994, while "74"
  // stays 2074.
  int year = this_year - this_year % 100 + yy;
  if (year > this_year + 50) year -= 100;
  return Make(year, mon + 1, day, h, m, s);
}

std::optional<base::Time> Asctime(std::string_view text) {
  Scanner sc(text);
  int wd = 0, day = 0, mon = 0, year = 0, h = 0, m = 0, s = 0;
  if (!(sc.OneOf(kDays, wd) && sc.Lit(" ") && sc.OneOf(kMonths, mon) && sc.Lit(" "))) {
    return std::nullopt;
  }
  // The day is two digits or a space and one digit.
  if (!(sc.Lit(" ") ? sc.Digits(1, day) : sc.Digits(2, day))) return std::nullopt;
  // This layout names no zone; the time is taken as UTC like the others.
  if (sc.Lit(" ") && sc.Clock(h, m, s) && sc.Lit(" ") && sc.Digits(4, year) && sc.End()) {
    return Make(year, mon + 1, day, h, m, s);
  }
  return std::nullopt;
}

}  // namespace

std::optional<base::Time> ParseHTTPDate(std::string_view text, const base::Time& now) {
  // An impossible date in one layout falls through to the others, whose spelling it does not fit,
  // so the result is still none.
  if (auto t = ImfFixdate(text)) return t;
  if (auto t = Rfc850(text, now)) return t;
  return Asctime(text);
}

}  // namespace hosts
