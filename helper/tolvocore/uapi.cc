/*
 * Carries text requests to a device over a local socket and turns its text answers into values.
 * UapiConnect hands out a connection once the listening process is the expected one; UapiSet and
 * UapiGet each write one request on it, then have Answer collect the reply and ErrnoOf judge its
 * last line. The two parsers touch no socket: they walk the text that UapiGet returns line by
 * line. Requests and answers may hold a private key, so Wipe clears them on the failure paths
 * inside Answer and UapiGet, while a successful get leaves that to the caller.
 */
#include "tolvocore/uapi.h"

#include <openssl/crypto.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace tolvocore {
namespace {

base::Error Wg(const std::string& text) { return {"tolvocore: wg: " + text}; }

// Reads one answer, which ends with a blank line.
base::Result<std::string> Answer(sys::Conn& conn) {
  std::string answer;
  answer.reserve(4096);  // fewer moves leave fewer copies of the key behind
  std::array<char, 4096> buf;
  // One read may stop anywhere, even between the two newlines, so the end is looked for in the
  // collected text and not in the latest piece.
  while (!answer.ends_with("\n\n")) {
    auto n = conn.Read(buf);
    if (!n) {
      Wipe(answer);
      return std::unexpected(Wg(n.error().text));
    }
    if (*n == 0) {
      Wipe(answer);
      return std::unexpected(Wg("the device closed the connection"));
    }
    // Tested before appending, so the text never grows past the limit; exactly 1 MiB still passes.
    if (answer.size() + *n > kMaxUapiAnswer) {
      Wipe(answer);
      return std::unexpected(Wg("answer over 1 MiB"));
    }
    answer.append(buf.data(), *n);
  }
  answer.pop_back();  // the blank line
  return answer;
}

// The value after "errno=" on the answer's last line; none when there is none.
std::optional<long long> ErrnoOf(std::string_view answer) {
  // Answer leaves one newline at the end; with it in place, rfind would find that one and the last
  // line would look empty.
  if (answer.ends_with('\n')) answer.remove_suffix(1);
  const auto start = answer.rfind('\n');
  const std::string_view last = start == std::string_view::npos ? answer : answer.substr(start + 1);
  constexpr std::string_view kKey = "errno=";
  if (!last.starts_with(kKey)) return std::nullopt;
  long long value = 0;
  const auto digits = last.substr(kKey.size());
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must fill the rest of the line: "errno=-22" gives -22, while "errno=" and
  // "errno=5x" give none.
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A count written by the device; anything else (a sign, a space, too many digits) is 0.
std::int64_t Count(std::string_view digits) {
  std::int64_t value = 0;
  // from_chars reads a minus sign into a signed type, so a negative count has to be refused here.
  if (digits.empty() || digits.front() == '-' || digits.front() == '+') return 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return 0;
  return value;
}

// Needs a non-negative `a`, or kMax - a could itself overflow; Count guarantees that. With a =
// kMax - 5 and b = 10 the result is kMax.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  return b > kMax - a ? kMax : a + b;
}

}  // namespace

// OPENSSL_cleanse is used because a compiler may drop a plain memset of memory that is not read
// again. It covers the current size only, so call it before shortening the text.
void Wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

base::Result<sys::Conn> UapiConnect(const std::filesystem::path& path, pid_t owner) {
  auto conn = sys::Conn::Dial(path.string());
  if (!conn) return std::unexpected(Wg(conn.error().text));
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(conn->Native(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    return std::unexpected(Wg(std::string("peer: ") + std::strerror(errno)));
  }
  // Checked before the connection is handed out, so nothing has been written to a stranger's
  // socket.
  if (cred.pid != owner) return std::unexpected(Wg(path.string() + " belongs to another process"));
  return conn;
}

base::Result<void> UapiSet(sys::Conn& conn, std::string_view text,
                           std::chrono::milliseconds limit) {
  // A blank line would end the operation early and let the rest be read as another one.
  if (text.starts_with('\n') || text.find("\n\n") != std::string_view::npos ||
      text.find('\0') != std::string_view::npos) {
    return std::unexpected(Wg("bad configuration text"));
  }
  conn.SetTimeout(limit);
  std::string request = "set=1\n";
  request.append(text);
  // "a=1" and "a=1\n" both go out as "set=1\na=1\n\n"; the last newline is the blank line that
  // ends the request.
  if (!request.ends_with('\n')) request.push_back('\n');
  request.push_back('\n');
  auto sent = conn.WriteAll(request);
  // Wiped before the result is looked at, so a failed write clears the key as well.
  Wipe(request);
  if (!sent) return std::unexpected(Wg(sent.error().text));
  auto answer = Answer(conn);
  if (!answer) return std::unexpected(answer.error());
  const auto err = ErrnoOf(*answer);
  if (!err) return std::unexpected(Wg("an answer without errno"));
  if (*err != 0) return std::unexpected(Wg("set: errno=" + std::to_string(*err)));
  return {};
}

base::Result<std::string> UapiGet(sys::Conn& conn, std::chrono::milliseconds limit) {
  conn.SetTimeout(limit);
  if (auto sent = conn.WriteAll("get=1\n\n"); !sent) return std::unexpected(Wg(sent.error().text));
  auto answer = Answer(conn);
  if (!answer) return std::unexpected(answer.error());
  const auto err = ErrnoOf(*answer);
  if (!err || *err != 0) {
    // A refused get may still carry configuration lines before its errno.
    Wipe(*answer);
    return std::unexpected(
        Wg(err ? "get: errno=" + std::to_string(*err) : std::string("an answer without errno")));
  }
  // Everything before the closing "errno=0" line.
  answer->pop_back();
  // With the final newline gone, this finds the one before "errno=0": "a=1\nerrno=0\n" becomes
  // "a=1\n", and an answer of "errno=0\n" alone becomes empty.
  const auto last = answer->rfind('\n');
  answer->resize(last == std::string::npos ? 0 : last + 1);
  return answer;
}

WgCounters ParseWGStats(std::string_view text) {
  WgCounters c;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, and clearing the rest then ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto value = [&](std::string_view key) { return Count(line.substr(key.size())); };
    if (line.starts_with("tx_bytes=")) {
      c.up = SaturatingAdd(c.up, value("tx_bytes="));
    } else if (line.starts_with("rx_bytes=")) {
      c.down = SaturatingAdd(c.down, value("rx_bytes="));
    } else if (line.starts_with("last_handshake_time_sec=")) {
      c.handshake = std::max(c.handshake, value("last_handshake_time_sec="));
    }
  }
  return c;
}

std::optional<WgFlow> ParseWGFlow(std::string_view text) {
  std::int64_t port = 0;
  std::optional<base::AddrPort> server;
  int endpoints = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.starts_with("listen_port=")) {
      port = Count(line.substr(std::string_view("listen_port=").size()));
    } else if (line.starts_with("endpoint=")) {
      // Counted before parsing, so a second peer rules out the flow even when its endpoint is
      // unreadable.
      ++endpoints;
      server = base::AddrPort::Parse(line.substr(std::string_view("endpoint=").size()));
    }
  }
  // A missing or unreadable port is 0 here and fails too; the upper bound keeps the cast below
  // from wrapping, as 65537 would to 1.
  if (port <= 0 || port > 65535 || endpoints != 1 || !server || !server->addr.Valid() ||
      server->port == 0) {
    return std::nullopt;
  }
  return WgFlow{*server, static_cast<std::uint16_t>(port)};
}

}  // namespace tolvocore
