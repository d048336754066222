// The wait a rate-limited answer asks for, bounded so that date and text arithmetic stays exact.
#pragma once

#include <QtGlobal>

#include "api/api.h"

namespace model {

class RetryAfter {
 public:
  RetryAfter() = delete;

  // The wait assumed when the answer names none.
  static constexpr qint64 kAssumed = 60;
  // A year: the longest wait taken from the service. Anything longer is a fault of the
  // answer, and adding it to a date or rounding it up would overflow.
  static constexpr qint64 kLongest = 31'536'000;

  // `seconds` within 0 ... kLongest.
  static constexpr qint64 clamp(qint64 seconds) {
    return seconds < 0 ? 0 : seconds > kLongest ? kLongest : seconds;
  }

  // The error's retry-after, or kAssumed without one; clamped. Every wait taken from
  // an answer goes through here before it meets a date or a text.
  static constexpr qint64 seconds(const api::APIError& error) {
    return clamp(error.retryAfter.value_or(kAssumed));
  }
};

}  // namespace model
