#include "macsock/message.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "ipc/framing.h"

namespace macsock {

base::Result<Message> ReadMessage(sys::Conn& conn) {
  Message message;
  std::array<char, 16 * 1024> buf;  // not cleared: only what the read fills is used
  for (;;) {
    const std::size_t room = ipc::kMaxLine - message.line.size();
    if (room == 0) return base::Fail("message too long");
    std::optional<sys::Conn::Sender> sender;
    auto n = conn.ReadFrom(std::span(buf.data(), std::min(room, buf.size())), sender);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return base::Fail("EOF");
    if (!sender) return base::Fail("macsock: writer");
    if (std::ranges::find(message.writers, *sender) == message.writers.end()) {
      message.writers.push_back(*sender);
    }
    const auto end = buf.begin() + static_cast<std::ptrdiff_t>(*n);
    const auto nl = std::find(buf.begin(), end, '\n');
    // What follows the newline is never a request: one request per connection.
    message.line.append(buf.begin(), nl == end ? end : nl + 1);
    if (nl != end) return message;
  }
}

bool Arrived(const sys::Conn& conn, std::chrono::milliseconds wait) {
  // Requests other than a start are short; a longer one takes the path that waits.
  std::array<char, 4096> buf;  // not cleared: only what the read fills is used
  const auto whole = [&] {
    const ssize_t n = ::recv(conn.Native(), buf.data(), buf.size(), MSG_PEEK | MSG_DONTWAIT);
    return n > 0 && std::memchr(buf.data(), '\n', static_cast<std::size_t>(n)) != nullptr;
  };
  if (whole()) return true;
  if (wait.count() <= 0) return false;
  pollfd p{conn.Native(), POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(wait.count())) == 1 && whole();
}

}  // namespace macsock
