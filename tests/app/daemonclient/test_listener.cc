/*
 * Plays the server end of a Unix socket for tests. The constructor binds and listens inside a
 * fresh temporary folder, then starts one thread that accepts a connection, runs the script on it
 * to the end and closes it before taking the next. Reads and writes wait in ready(), which gives
 * up after a limit, so a silent peer does not hang them. What the thread reads reaches the test
 * through a list under a mutex, and the thread is joined before the listening socket is closed.
 */
#include "app/daemonclient/test_listener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace daemonclient::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 5s;

// Waits for `events` on the socket, at most kPatience; false on timeout.
bool ready(int fd, short events) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    // Rounded up, because with 0.4 ms left truncation would give 0 and report a timeout too soon.
    // The deadline is fixed before the loop, so interrupted polls do not extend it.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

}  // namespace

TempFolder::TempFolder() {
  QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tolvo-ipc-" +
                       QByteArray::number(::getpid()) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  path_ = QFile::decodeName(pattern);
}

TempFolder::~TempFolder() {
  // An empty path means mkdtemp failed. QDir takes an empty path as the current directory, which
  // must not be deleted.
  if (!path_.isEmpty()) QDir(path_).removeRecursively();
}

QByteArray Connection::readRequest() {
  QByteArray request;
  char chunk[65536];
  while (!request.contains('\n') && ready(fd_, POLLIN)) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    request.append(chunk, n);
  }
  // Recorded however the reading ended, so a peer that closes without sending anything leaves an
  // empty entry.
  listener_.record(request);
  return request;
}

void Connection::write(QByteArrayView bytes) {
  qsizetype done = 0;
  while (done < bytes.size() && ready(fd_, POLLOUT)) {
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the test process.
    // A partial send advances the offset and the loop goes on from there.
    const ssize_t n = ::send(fd_, bytes.data() + done,
                             static_cast<std::size_t>(bytes.size() - done), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += n;
  }
}

void Connection::waitForClose() {
  // POLLRDHUP reports the peer's close without consuming what it sent.
  pollfd p{fd_, POLLRDHUP, 0};
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::poll(&p, 1, 10) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return;
  }
}

TestListener::TestListener(Script script)
    : path_(folder_.path() + QStringLiteral("/helper.sock")), script_(std::move(script)) {
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path_);
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd_, 16) != 0) {
    ADD_FAILURE() << "listen at " << name.constData() << ": " << std::strerror(errno);
    return;
  }
  // Started last, when the socket already listens, so a client can connect as soon as the
  // constructor returns. After a failure above there is no thread, and stop() does nothing.
  thread_ = std::jthread([this](std::stop_token stop) { serve(std::move(stop)); });
}

TestListener::~TestListener() {
  stop();
  if (fd_ >= 0) ::close(fd_);
}

void TestListener::stop() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

QList<QByteArray> TestListener::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void TestListener::record(const QByteArray& request) {
  std::lock_guard lock(mutex_);
  received_.push_back(request);
}

void TestListener::serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd p{fd_, POLLIN, 0};
    // The short timeout lets an idle thread notice a stop request within about 10 ms.
    if (::poll(&p, 1, 10) <= 0) continue;
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before the script runs, so connections() can be ahead of received().
    ++connections_;
    Connection connection(fd, stop, *this);
    script_(connection);
    ::close(fd);
  }
}

TestListener::Script TestListener::answering(QByteArray reply) {
  return [reply = std::move(reply)](Connection& c) {
    c.readRequest();
    c.write(reply);
  };
}

}  // namespace daemonclient::testing
