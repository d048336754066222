/*
 * Passes bytes both ways between one local client and an upstream connection that is already open.
 * Starting it binds an abstract Unix socket and launches a thread, which accepts the first client
 * from this same process and pumps until both directions end, an error occurs or the object is
 * destroyed. Destruction signals an eventfd that both poll loops watch and then joins the thread,
 * so the descriptors stay in place while it runs. A relay serves one client; a further connection
 * needs another relay.
 */
#include "tolvocore/relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace tolvocore {
namespace {

base::Error Errno(const char* what) {
  return base::Errno(std::string("tolvocore: relay: ") + what);
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// One direction of the relay, with the bytes read and not yet written.
struct Direction {
  int from = -1;
  int to = -1;
  // Refilled only once it is empty, so a slow receiver holds back the sender and memory stays at
  // one buffer per direction.
  std::array<char, 16384> buf{};
  std::size_t start = 0, end = 0;
  bool eof = false;   // nothing more to read
  bool done = false;  // everything written, and the far side told

  [[nodiscard]] bool Empty() const { return start == end; }
};

}  // namespace

base::Result<std::unique_ptr<Relay>> Relay::Start(sys::Fd upstream) {
  // A random name, so that no other process can take it first or guess it.
  std::array<unsigned char, 12> random{};
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    return std::unexpected(Errno("random"));
  }
  // Twelve bytes give 24 hex digits, 36 characters with the prefix, which fits sun_path after its
  // leading NUL.
  std::string name = "tolvo-fetch-";
  for (unsigned char b : random) name += fmt::format("{:02x}", b);

  sys::Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener.Valid()) return std::unexpected(Errno("socket"));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());  // sun_path[0] stays NUL: abstract
  // The length ends with the name, because in an abstract address each byte counts: passing
  // sizeof(addr) would make the trailing zeros part of the name.
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    return std::unexpected(Errno("bind"));
  }
  // Listening starts before the name is handed out, so a client can connect even if the thread has
  // not yet reached accept.
  if (::listen(listener.Get(), 4) != 0) return std::unexpected(Errno("listen"));
  sys::Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.Valid()) return std::unexpected(Errno("eventfd"));

  std::unique_ptr<Relay> relay(
      new Relay(std::move(listener), std::move(upstream), std::move(wake), std::move(name)));
  // Started once the object is complete. The raw pointer stays good because the object does not
  // move with its unique_ptr and the destructor joins the thread.
  relay->thread_ = std::thread([r = relay.get()] { r->Run(); });
  return relay;
}

Relay::Relay(sys::Fd listener, sys::Fd upstream, sys::Fd wake, std::string name)
    : listener_(std::move(listener)),
      upstream_(std::move(upstream)),
      wake_(std::move(wake)),
      name_(std::move(name)) {}

Relay::~Relay() {
  // An eventfd takes an 8-byte count. It is never read back, so it stays readable and also ends a
  // poll entered later.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_.Get(), &one, sizeof(one));
  thread_.join();
}

void Relay::Run() {
  for (;;) {
    std::array<pollfd, 2> p{{{listener_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}}};
    if (::poll(p.data(), p.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before accept, so destruction wins over a client that is waiting.
    if (p[1].revents != 0) return;
    sys::Fd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client.Valid()) continue;
    ucred cred{};
    socklen_t len = sizeof(cred);
    // The kernel reports which process connected; after a stranger the loop goes on listening.
    if (::getsockopt(client.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        cred.pid != ::getpid()) {
      continue;  // not ours: closed unanswered
    }
    // One client is enough, so later connection attempts are refused from here on.
    listener_.Reset();
    Pump(client.Get());
    return;
  }
}

void Relay::Pump(int client) {
  SetNonBlocking(upstream_.Get());
  // The first carries client to upstream, the second the way back. They end separately, so a
  // response can still flow after the request side has closed.
  std::array<Direction, 2> dirs;
  dirs[0].from = client;
  dirs[0].to = upstream_.Get();
  dirs[1].from = upstream_.Get();
  dirs[1].to = client;

  while (!dirs[0].done || !dirs[1].done) {
    // Each socket once, with what either direction waits for on it.
    std::array<pollfd, 3> p{{{wake_.Get(), POLLIN, 0}, {client, 0, 0}, {upstream_.Get(), 0, 0}}};
    const auto slot = [&](int fd) -> pollfd& { return fd == client ? p[1] : p[2]; };
    for (const auto& d : dirs) {
      if (d.done) continue;
      // A direction waits either to write what it holds or to read more, never both. Asking for
      // POLLOUT with nothing to send would make poll return at once, over and over.
      if (!d.Empty()) {
        slot(d.to).events |= POLLOUT;
      } else if (!d.eof) {
        slot(d.from).events |= POLLIN;
      }
    }
    if (::poll(p.data(), p.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[0].revents != 0) return;
    for (auto& d : dirs) {
      if (d.done) continue;
      // Tests for more than POLLIN because poll reports a hang-up or an error unasked; the read
      // then yields the end or the error.
      if (d.Empty() && !d.eof && slot(d.from).revents != 0) {
        const ssize_t n = ::read(d.from, d.buf.data(), d.buf.size());
        if (n > 0) {
          d.start = 0;
          d.end = static_cast<std::size_t>(n);
        } else if (n == 0) {
          d.eof = true;
        } else if (errno != EAGAIN && errno != EINTR) {
          return;
        }
      }
      if (!d.Empty() && (slot(d.to).revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. A short send
        // is normal: 10000 of 16384 bytes leaves `start` at 10000 and 6384 for a later round.
        const ssize_t n = ::send(d.to, d.buf.data() + d.start, d.end - d.start, MSG_NOSIGNAL);
        if (n > 0) {
          d.start += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          return;
        }
      }
      // The end is passed on only after the last buffered byte is out, and only for writing, so
      // the opposite direction stays open.
      if (d.eof && d.Empty()) {
        ::shutdown(d.to, SHUT_WR);
        d.done = true;
      }
    }
  }
}

}  // namespace tolvocore
