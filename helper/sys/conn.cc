/*
 * Moves bytes over a Unix stream socket without blocking past one shared deadline. Socket calls
 * that transfer data pass MSG_DONTWAIT, so blocking happens in the poll inside Wait, which Peek
 * enters first and Read, ReadFrom and WriteAll enter only after EAGAIN. Ready is the common gate
 * for a closed descriptor or an expired deadline. Peek leaves bytes queued until Consume drops
 * them, so a caller can inspect a message before taking it. Failures come back as results, while a
 * read of 0 is a normal end of stream.
 */
#include "sys/conn.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace sys {

Fd& Fd::operator=(Fd&& o) noexcept {
  // Without this test a self-move would close the descriptor and keep -1.
  if (this != &o) {
    Reset();
    fd_ = o.Release();
  }
  return *this;
}

int Fd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

base::Result<Conn> Conn::Dial(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating NUL must fit too, so a path exactly as long as sun_path is refused.
  if (path.size() >= sizeof(addr.sun_path)) return base::Fail("dial " + path + ": path too long");
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return std::unexpected(base::Errno("socket"));
  int rc;
  do {
    rc = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::unexpected(base::Errno("dial " + path));
  return Conn(std::move(fd));
}

base::Result<void> Conn::Ready() const {
  if (!fd_.Valid()) return base::Fail("use of closed connection");
  if (deadline_ != Clock::time_point::max() && Clock::now() >= deadline_) {
    return base::Fail("i/o timeout");
  }
  return {};
}

base::Result<void> Conn::Wait(short events) {
  for (;;) {
    if (auto ready = Ready(); !ready) return ready;
    int timeout = -1;
    if (deadline_ != Clock::time_point::max()) {
      // Rounded up: 0.3 ms left becomes 1, where truncation would give 0 and make poll spin until
      // the deadline.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return base::Fail("i/o timeout");
      // The cap keeps the count within an int. An hour, 3,600,000 ms, is waited out in four
      // rounds, as a poll that times out just loops and recomputes what is left.
      timeout = left > 1'000'000 ? 1'000'000 : static_cast<int>(left);
    }
    pollfd p{fd_.Get(), events, 0};
    const int rc = ::poll(&p, 1, timeout);
    // A hangup or socket error also counts as ready; the caller's next socket call reports it.
    if (rc > 0) return {};
    if (rc < 0 && errno != EINTR) return std::unexpected(base::Errno("poll"));
  }
}

base::Result<std::size_t> Conn::Peek(std::span<char> buf) {
  for (;;) {
    if (auto w = Wait(POLLIN); !w) return std::unexpected(w.error());
    const ssize_t n = ::recv(fd_.Get(), buf.data(), buf.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR && errno != EAGAIN) return std::unexpected(base::Errno("read"));
  }
}

base::Result<void> Conn::Consume(std::size_t n) {
  char sink[4096];
  while (n > 0) {
    // Discards in pieces: 10000 bytes take at least three rounds, at most 4096, 4096 and 1808.
    const std::size_t want = n < sizeof(sink) ? n : sizeof(sink);
    const ssize_t got = ::recv(fd_.Get(), sink, want, MSG_DONTWAIT);
    if (got > 0) {
      n -= static_cast<std::size_t>(got);
    } else if (got == 0) {
      return base::Fail("EOF");
    } else if (errno != EINTR && errno != EAGAIN) {
      return std::unexpected(base::Errno("read"));
    }
  }
  return {};
}

// Reads and writes try first and wait only when the socket is not ready: a request that has
// already arrived costs no poll.
base::Result<std::size_t> Conn::Read(std::span<char> buf) {
  // Checked up front, so an expired deadline fails even when data is already queued.
  if (auto ready = Ready(); !ready) return std::unexpected(ready.error());
  for (;;) {
    const ssize_t n = ::recv(fd_.Get(), buf.data(), buf.size(), MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EAGAIN) {
      if (auto w = Wait(POLLIN); !w) return std::unexpected(w.error());
    } else if (errno != EINTR) {
      return std::unexpected(base::Errno("read"));
    }
  }
}

base::Result<std::size_t> Conn::ReadFrom(std::span<char> buf, std::optional<Sender>& sender) {
  if (auto ready = Ready(); !ready) return std::unexpected(ready.error());
  for (;;) {
    iovec iov{buf.data(), buf.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    // Rebuilt each round, because recvmsg overwrites the header's lengths and flags.
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    const ssize_t n = ::recvmsg(fd_.Get(), &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0) {
      if (errno == EAGAIN) {
        if (auto w = Wait(POLLIN); !w) return std::unexpected(w.error());
      } else if (errno != EINTR) {
        return std::unexpected(base::Errno("read"));
      }
      continue;
    }
    // Cleared only once a read succeeds; on an error the caller's value stays as it was.
    sender.reset();
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
          c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
        ucred cred{};
        std::memcpy(&cred, CMSG_DATA(c), sizeof(cred));
        // A pid of 0 names no process visible here, so the sender stays empty.
        if (cred.pid > 0) sender = Sender{static_cast<std::uint32_t>(cred.pid), cred.uid};
      }
    }
    return static_cast<std::size_t>(n);
  }
}

base::Result<void> Conn::WriteAll(std::string_view data) {
  while (!data.empty()) {
    // Tested before each send, so a peer that drains slowly cannot stretch the deadline. An error
    // may follow a partial write, and the count sent is not reported.
    if (auto ready = Ready(); !ready) return ready;
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that would by
    // default end the process.
    const ssize_t n = ::send(fd_.Get(), data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      if (auto w = Wait(POLLOUT); !w) return w;
    } else if (n < 0 && errno != EINTR) {
      return std::unexpected(base::Errno("write"));
    }
  }
  return {};
}

}  // namespace sys
