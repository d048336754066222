#include "macsock/listener.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace macsock {
namespace {

using base::Errno;

// Connections not yet accepted. A caller waits behind at most this many others' checks, so
// under a storm the queue stays short; a caller that finds it full waits in its connect
// for a place, which every check frees.
constexpr int kBacklog = 64;

}  // namespace

Listener::Listener(sys::Fd socket, sys::Fd wake, std::filesystem::path path)
    : socket_(std::move(socket)), wake_(std::move(wake)), path_(std::move(path)) {}

Listener::~Listener() { Close(); }

void Listener::Close() {
  std::call_once(close_once_, [this] {
    closed_.store(true);
    ::unlink(path_.c_str());
    const std::uint64_t one = 1;
    (void)!::write(wake_.Get(), &one, sizeof(one));
  });
}

base::Result<bool> Listener::Wait(int timeout_ms) {
  for (;;) {
    if (closed_.load()) return false;
    pollfd fds[2] = {{socket_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
    const int rc = ::poll(fds, 2, timeout_ms);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return std::unexpected(Errno("poll"));
    if (closed_.load() || (fds[1].revents & POLLIN) != 0) return false;
    return rc > 0;
  }
}

base::Result<std::optional<sys::Conn>> Listener::Take() {
  for (;;) {
    sys::Fd fd(::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (fd.Valid()) {
      // Inherited from the listener; set again so that no kernel leaves a writer unnamed.
      const int on = 1;
      if (::setsockopt(fd.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) continue;
      return sys::Conn(std::move(fd));
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return std::unexpected(Errno("accept"));
  }
}

base::Result<sys::Conn> Listener::Accept() {
  for (;;) {
    auto ready = Wait(-1);
    if (!ready) return std::unexpected(ready.error());
    if (!*ready) {
      // Clients still in the backlog see the connection end instead of waiting.
      socket_.Reset();
      return base::Fail(kErrClosed);
    }
    auto conn = Take();
    if (!conn) return std::unexpected(conn.error());
    if (*conn) return std::move(**conn);
  }
}

base::Result<Acceptor> Acceptor::On(Listener& listener) {
  sys::Fd events(::epoll_create1(EPOLL_CLOEXEC));
  if (!events.Valid()) return std::unexpected(Errno("epoll"));
  // Exclusive: a connection wakes one waiting set, not all of them, trying the sets in
  // the order they were made.
  epoll_event socket{};
  socket.events = EPOLLIN | EPOLLEXCLUSIVE;
  socket.data.u32 = 0;
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.u32 = 1;
  if (::epoll_ctl(events.Get(), EPOLL_CTL_ADD, listener.socket_.Get(), &socket) != 0 ||
      ::epoll_ctl(events.Get(), EPOLL_CTL_ADD, listener.wake_.Get(), &wake) != 0) {
    return std::unexpected(Errno("epoll"));
  }
  return Acceptor(listener, std::move(events));
}

base::Result<sys::Conn> Acceptor::Accept(std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (listener_->Closed()) {
      // Clients still in the backlog see the connection end instead of waiting.
      for (auto left = listener_->Take(); left && *left;) left = listener_->Take();
      return base::Fail(kErrClosed);
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return base::Fail(kErrIdle);
    // Level-triggered: a connection that came while this thread was busy (another thread
    // was woken for it, or none waited) is reported at once.
    epoll_event got[2];
    const int n = ::epoll_wait(events_.Get(), got, 2, static_cast<int>(left.count()));
    if (n < 0 && errno != EINTR) return std::unexpected(Errno("epoll_wait"));
    if (n <= 0 || listener_->Closed()) continue;
    // Another thread may have taken it first.
    auto conn = listener_->Take();
    if (!conn) return std::unexpected(conn.error());
    if (*conn) return std::move(**conn);
  }
}

void Listener::Pause(int ms) {
  pollfd wake{wake_.Get(), POLLIN, 0};
  if (!closed_.load()) (void)::poll(&wake, 1, ms);
}

base::Result<std::unique_ptr<Listener>> Listen(const sys::Paths& paths) {
  const std::filesystem::path path = paths.Socket();
  const std::string& name = path.native();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (name.size() >= sizeof(addr.sun_path)) return base::Fail("listen " + name + ": path too long");
  std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);

  ::unlink(name.c_str());
  sys::Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.Valid()) return std::unexpected(Errno("socket"));
  // Every message then says which process wrote it (the caller check needs the writer).
  const int on = 1;
  if (::setsockopt(socket.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) {
    return std::unexpected(Errno("listen " + name));
  }
  if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    return std::unexpected(Errno("listen " + name));
  }
  sys::Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.Valid() || ::listen(socket.Get(), kBacklog) != 0) {
    auto err = Errno("listen " + name);
    ::unlink(name.c_str());
    return std::unexpected(err);
  }
  // From here on the listener owns the file and removes it when it closes.
  auto listener = std::make_unique<Listener>(std::move(socket), std::move(wake), path);
  if (::chmod(name.c_str(), 0666) != 0) {
    auto err = Errno("chmod " + name);
    listener->Close();
    return std::unexpected(err);
  }
  return listener;
}

}  // namespace macsock
