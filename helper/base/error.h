// Errors as values: one text that is shown or logged as it stands.
#pragma once

#include <cerrno>
#include <cstring>
#include <expected>
#include <string>
#include <utility>

namespace base {

struct Error {
  std::string text;

  // Wrapping keeps the cause's text after the context ("group _tolvovpn: not found").
  [[nodiscard]] Error Wrap(const std::string& context) const { return {context + ": " + text}; }
  bool operator==(const Error&) const = default;
};

template <typename T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> Fail(std::string text) {
  return std::unexpected(Error{std::move(text)});
}

// A failed system call: what was being done, and the system's reason for `err`.
inline Error Errno(const std::string& what, int err = errno) {
  return {what + ": " + std::strerror(err)};
}

}  // namespace base
