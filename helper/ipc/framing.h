// Framing of the control protocol: one JSON object and a newline each way.
#pragma once

#include <cstddef>
#include <string>

#include "base/error.h"
#include "ipc/records.h"
#include "json/json.h"
#include "sys/conn.h"

namespace ipc {

// A line, newline included, is at most this long.
inline constexpr std::size_t kMaxLine = 0x100000;
// The longest encoding that may be written (the newline makes kMaxLine).
inline constexpr std::size_t kMaxMessage = 0xFFFFF;

// Reads up to and including the first newline; never consumes a byte after it.
base::Result<std::string> ReadLine(sys::Conn& conn);

// Writes an encoded message and its newline; longer than kMaxMessage fails "invalid".
base::Result<void> WriteLine(sys::Conn& conn, const std::string& encoded);

template <typename T>
base::Result<void> Read(sys::Conn& conn, T& into) {
  auto line = ReadLine(conn);
  if (!line) return std::unexpected(line.error());
  auto decoded = json::Decode<T>(*line);
  if (!decoded) return std::unexpected(decoded.error());
  into = std::move(*decoded);
  return {};
}

template <typename T>
base::Result<void> Write(sys::Conn& conn, const T& record) {
  return WriteLine(conn, json::Encode(record));
}

// One request and its reply on the client side: 10-second deadline, v set to 1,
// a reply that is not v 1 or says "invalid" fails with "invalid". Closes the connection.
base::Result<State> Call(sys::Conn& conn, Request request);

}  // namespace ipc
