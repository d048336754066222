#include "daemonclient/helper_ipc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoroFuture>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrentRun>

namespace daemonclient {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr qsizetype kReadChunk = 65536;

// The connection's socket, closed on every way out of an exchange. Non-blocking, so
// that every wait is a poll bounded by the exchange's deadlines.
class Socket {
 public:
  Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits until the socket is ready for `events` (or has failed, which the next call
// reports); false once the deadline has passed. A signal does not end the wait.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

bool connectTo(int fd, const QByteArray& path, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path cut to fit, or one with a zero byte inside, would name another socket.
  if (path.isEmpty() || path.contains('\0') ||
      static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) {
    return false;
  }
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                             static_cast<std::size_t>(path.size()) + 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return true;
  // A local connection is made or refused at once; EAGAIN (the daemon's queue is
  // full) fails like a refusal. Only an interrupted attempt finishes in the background.
  if (errno != EINTR && errno != EINPROGRESS) return false;
  if (!waitFor(fd, POLLOUT, deadline)) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// The kernel's word on who listens at the other end; unreadable counts as not root.
bool peerIsRoot(int fd) {
  ucred peer{};
  peer.uid = 1;
  peer.gid = 1;
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return size == sizeof peer && peer.uid == 0;
}

// The whole message or nothing within the deadline. MSG_NOSIGNAL: a daemon that has
// closed the connection gives an error here rather than a signal that ends the app.
bool writeAll(int fd, const QByteArray& message, Clock::time_point deadline) {
  qsizetype done = 0;
  while (done < message.size()) {
    const ssize_t n = ::send(fd, message.constData() + done,
                             static_cast<std::size_t>(message.size() - done), MSG_NOSIGNAL);
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The reply's JSON text without its newline; none when no whole reply arrived in
// time, it outgrew the limit, or anything followed its newline.
std::optional<QByteArray> readReply(int fd, Clock::time_point deadline) {
  QByteArray reply;
  QByteArray chunk(kReadChunk, Qt::Uninitialized);
  for (;;) {
    const qsizetype room = HelperIPC::kMaxReply - reply.size();
    if (room == 0) return std::nullopt;
    const ssize_t n =
        ::recv(fd, chunk.data(), static_cast<std::size_t>(std::min(room, kReadChunk)), 0);
    if (n > 0) {
      const void* newline = std::memchr(chunk.constData(), '\n', static_cast<std::size_t>(n));
      reply.append(chunk.constData(), n);
      if (newline == nullptr) continue;
      if (newline != chunk.constData() + n - 1) return std::nullopt;
      reply.chop(1);
      return reply;
    }
    if (n == 0) return std::nullopt;  // closed before a whole reply
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::nullopt;
    if (!waitFor(fd, POLLIN, deadline)) return std::nullopt;
  }
}

bool refusalWord(const QString& word) {
  return word == u"app" || word == u"invalid" || word == u"vault";
}

}  // namespace

QString HelperIPC::systemSocketPath() { return QStringLiteral("/var/run/org.tolvo.helper.sock"); }

milliseconds HelperIPC::timeoutFor(const Request& request) {
  using namespace std::chrono_literals;
  if (request.op == u"start") return 10s;
  if (request.op == u"stop" || request.op == u"update" || request.op == u"open") return 5s;
  return 3s;  // "state" and "vault"
}

HelperIPC::HelperIPC(QString socketPath) : path_(std::move(socketPath)) {}

Reply HelperIPC::call(const Request& request, milliseconds timeout) const {
  timeout = std::max(timeout, milliseconds(1));
  Socket socket;
  if (!socket.valid()) return std::unexpected(Failure::unreachable());
  if (!connectTo(socket.fd(), path_.toUtf8(), Clock::now() + timeout)) {
    return std::unexpected(Failure::unreachable());
  }
  // Not one byte goes to a peer that is not root: the request can carry secrets.
  if (!peerIsRoot(socket.fd())) return std::unexpected(Failure::notRoot());

  const auto line = message(request);
  if (!line) return std::unexpected(line.error());
  if (!writeAll(socket.fd(), *line, Clock::now() + timeout)) {
    return std::unexpected(Failure::unreachable());
  }

  const auto text = readReply(socket.fd(), Clock::now() + timeout);
  if (!text) return std::unexpected(Failure::invalid());
  return reply(*text);
}

std::expected<QByteArray, Error> HelperIPC::message(const Request& request) {
  auto encoded = core::JSONEncoder::api().encode(request);
  if (!encoded) return std::unexpected(Error(std::move(encoded.error())));
  QByteArray line = std::move(*encoded);
  line.append('\n');
  if (line.size() > kMaxRequest) return std::unexpected(Failure::invalid());
  return line;
}

Reply HelperIPC::reply(QByteArrayView line) {
  auto state = core::JSONDecoder::api().decode<State>(line);
  if (!state || state->v != kProtocolVersion) return std::unexpected(Failure::invalid());
  if (state->error && refusalWord(*state->error)) {
    return std::unexpected(Failure::refused(*state->error));
  }
  return std::move(*state);
}

Exchange HelperIPC::exchange() const {
  return [client = *this](const Request& request, milliseconds timeout) {
    return client.call(request, timeout);
  };
}

QCoro::Task<Reply> HelperIPC::sendVia(Exchange exchange, Request request, milliseconds timeout) {
  // The exchange holds copies only: it may outlive its client and the awaiting task.
  QFuture<Reply> running = QtConcurrent::run(
      QThreadPool::globalInstance(), [exchange = std::move(exchange), request = std::move(request),
                                      timeout] { return exchange(request, timeout); });
  co_return co_await running;
}

QCoro::Task<Reply> HelperIPC::send(Request request, milliseconds timeout) const {
  return sendVia(exchange(), std::move(request), timeout);
}

QCoro::Task<Reply> HelperIPC::send(Request request) const {
  const milliseconds timeout = timeoutFor(request);
  return send(std::move(request), timeout);
}

}  // namespace daemonclient
