/*
 * Moves newline-ended messages over a connection and runs the client's side of one request.
 * ReadLine peeks before it consumes, so bytes after the newline stay in the connection for the
 * next reader. Call sends through Write, reads one State through Read, and closes the connection
 * whether the exchange works or fails.
 */
#include "ipc/framing.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace ipc {

base::Result<std::string> ReadLine(sys::Conn& conn) {
  std::string line;
  std::array<char, 4096> buf{};
  for (;;) {
    // The newline counts toward the limit: 0xFFFFF bytes and a newline fit exactly, while 0x100000
    // bytes without one fail here.
    const std::size_t room = kMaxLine - line.size();
    if (room == 0) return base::Fail("message too long");
    auto n = conn.Peek(std::span(buf.data(), std::min(room, buf.size())));
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return base::Fail("EOF");
    const auto end = buf.begin() + static_cast<std::ptrdiff_t>(*n);
    const auto nl = std::find(buf.begin(), end, '\n');
    const std::size_t take = static_cast<std::size_t>(nl - buf.begin()) + (nl != end ? 1 : 0);
    if (auto c = conn.Consume(take); !c) return std::unexpected(c.error());
    line.append(buf.data(), take);
    if (nl != end) return line;
  }
}

base::Result<void> WriteLine(sys::Conn& conn, const std::string& encoded) {
  if (encoded.size() > kMaxMessage) return base::Fail(kErrInvalid);
  std::string out;
  out.reserve(encoded.size() + 1);
  out += encoded;
  out += '\n';
  return conn.WriteAll(out);
}

base::Result<State> Call(sys::Conn& conn, Request request) {
  conn.SetTimeout(std::chrono::seconds(10));
  request.v = 1;
  if (auto w = Write(conn, request); !w) {
    conn.Close();
    return std::unexpected(w.error());
  }
  State reply;
  if (auto r = Read(conn, reply); !r) {
    conn.Close();
    return std::unexpected(r.error());
  }
  conn.Close();
  // A foreign version and a refused request give the caller the same error; other error words come
  // back inside the State.
  if (reply.v != 1 || reply.error == kErrInvalid) return base::Fail(kErrInvalid);
  return reply;
}

}  // namespace ipc
