#include "base/time.h"

#include <fmt/format.h>
#include <ctime>
#include <limits>

namespace base {
namespace {

using namespace std::chrono;

bool Digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

std::int32_t LocalOffset(std::int64_t sec) {
  const std::time_t t = static_cast<std::time_t>(sec);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return static_cast<std::int32_t>(tm.tm_gmtoff);
}

}  // namespace

Time Time::Now() { return FromSys(time_point_cast<nanoseconds>(system_clock::now())); }

Time Time::FromSys(sys_time<nanoseconds> t) {
  const auto s = floor<seconds>(t);
  Time out;
  out.sec_ = s.time_since_epoch().count();
  out.nsec_ = static_cast<std::int32_t>((t - s).count());
  out.offset_ = std::nullopt;
  return out;
}

Time Time::FromUnix(std::int64_t seconds, std::int32_t nanos) {
  Time out;
  out.sec_ = seconds + nanos / 1'000'000'000;
  out.nsec_ = nanos % 1'000'000'000;
  if (out.nsec_ < 0) {
    out.nsec_ += 1'000'000'000;
    out.sec_ -= 1;
  }
  out.offset_ = std::nullopt;
  return out;
}

std::optional<Time> Time::Parse(std::string_view s) {
  int y, mo, d, h, mi, se;
  if (!Digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' ||
      !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, se)) {
    return std::nullopt;
  }
  if (h > 23 || mi > 59 || se > 59) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                           day{static_cast<unsigned>(d)}};
  if (y < 1 || !ymd.ok()) return std::nullopt;

  std::size_t pos = 19;
  std::int64_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    std::size_t digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (digits < 9) nanos = nanos * 10 + (s[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0 || digits > 9) return std::nullopt;
    for (std::size_t i = digits; i < 9; ++i) nanos *= 10;
  }
  std::int32_t offset = 0;
  if (pos < s.size() && s[pos] == 'Z') {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh, om;
    if (!Digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
        !Digits(s, pos + 4, 2, om) || oh > 23 || om > 59) {
      return std::nullopt;
    }
    offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;

  const auto days = sys_days{ymd}.time_since_epoch().count();
  Time out;
  out.sec_ = static_cast<std::int64_t>(days) * 86400 + h * 3600 + mi * 60 + se - offset;
  out.nsec_ = static_cast<std::int32_t>(nanos);
  out.offset_ = offset;
  return out;
}

std::string Time::Format() const {
  const std::int32_t offset = offset_ ? *offset_ : LocalOffset(sec_);
  const std::int64_t local = sec_ + offset;
  std::int64_t days = local / 86400;
  std::int64_t rem = local % 86400;
  if (rem < 0) {
    rem += 86400;
    days -= 1;
  }
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  std::string out =
      fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", int{ymd.year()},
                  unsigned{ymd.month()}, unsigned{ymd.day()}, rem / 3600, rem / 60 % 60, rem % 60);
  if (nsec_ != 0) {
    std::string frac = fmt::format("{:09d}", nsec_);
    while (frac.back() == '0') frac.pop_back();
    out += '.' + frac;
  }
  if (offset == 0) {
    out += 'Z';
  } else {
    const int a = offset < 0 ? -offset : offset;
    out += fmt::format("{}{:02d}:{:02d}", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
  }
  return out;
}

Time Time::UTC() const {
  Time out = *this;
  out.offset_ = 0;
  return out;
}

Time Time::Add(nanoseconds d) const {
  Time out = *this;
  const auto whole = duration_cast<seconds>(d);
  out.sec_ += whole.count();
  out.nsec_ += static_cast<std::int32_t>((d - whole).count());
  if (out.nsec_ >= 1'000'000'000) {
    out.nsec_ -= 1'000'000'000;
    out.sec_ += 1;
  } else if (out.nsec_ < 0) {
    out.nsec_ += 1'000'000'000;
    out.sec_ -= 1;
  }
  return out;
}

nanoseconds Time::Sub(const Time& other) const {
  constexpr std::int64_t kMaxSec = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
  const std::int64_t ds = sec_ - other.sec_;
  if (ds > kMaxSec) return nanoseconds::max();
  if (ds < -kMaxSec) return nanoseconds::min();
  return seconds{ds} + nanoseconds{nsec_ - other.nsec_};
}

sys_time<nanoseconds> Time::Sys() const {
  return sys_time<nanoseconds>{seconds{sec_} + nanoseconds{nsec_}};
}

}  // namespace base
