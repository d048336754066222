// The relay that hands a connection through the engine to the HTTP client.
#include "tolvocore/relay.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace tolvocore {
namespace {

sys::Fd ConnectTo(const std::string& name) {
  sys::Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path + 1, name.data(), name.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&a), len) != 0) return {};
  return fd;
}

// What arrives on `fd` within a second, up to its end or `n` bytes.
std::string ReadSome(int fd, std::size_t n = 64) {
  std::string out;
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) != 1) break;
    char buf[64];
    const ssize_t got = ::read(fd, buf, std::min(sizeof(buf), n - out.size()));
    if (got <= 0) break;
    out.append(buf, static_cast<std::size_t>(got));
  }
  return out;
}

struct Pair {
  sys::Fd near, far;  // far is the relay's upstream
};

Pair SocketPair() {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  return {sys::Fd(fds[0]), sys::Fd(fds[1])};
}

TEST(Relay, CarriesBothWaysAndPassesOnEachEnd) {
  auto upstream = SocketPair();
  auto relay = Relay::Start(std::move(upstream.far));
  ASSERT_TRUE(relay) << relay.error().text;
  EXPECT_TRUE((*relay)->Name().starts_with("tolvo-fetch-"));
  sys::Fd client = ConnectTo((*relay)->Name());
  ASSERT_TRUE(client.Valid());

  ASSERT_EQ(::write(client.Get(), "hello", 5), 5);
  EXPECT_EQ(ReadSome(upstream.near.Get(), 5), "hello");
  const std::string big(100000, 'z');  // more than one buffer's worth
  ASSERT_EQ(::send(upstream.near.Get(), big.data(), big.size(), 0),
            static_cast<ssize_t>(big.size()));
  EXPECT_EQ(ReadSome(client.Get(), big.size()), big);

  // The client is done sending: the far side sees the end, and can still answer.
  ::shutdown(client.Get(), SHUT_WR);
  EXPECT_EQ(ReadSome(upstream.near.Get()), "");
  ASSERT_EQ(::write(upstream.near.Get(), "bye", 3), 3);
  upstream.near.Reset();
  EXPECT_EQ(ReadSome(client.Get()), "bye");
}

TEST(Relay, RefusesAnotherProcess) {
  auto upstream = SocketPair();
  auto relay = Relay::Start(std::move(upstream.far));
  ASSERT_TRUE(relay);
  const std::string name = (*relay)->Name();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Another process: connected, then closed unanswered (not left waiting: the alarm).
    ::alarm(5);
    sys::Fd fd = ConnectTo(name);
    if (!fd.Valid()) ::_exit(2);
    // The relay may have closed it already: no SIGPIPE.
    [[maybe_unused]] const ssize_t n = ::send(fd.Get(), "steal", 5, MSG_NOSIGNAL);
    char c;
    ::_exit(::read(fd.Get(), &c, 1) <= 0 ? 0 : 3);  // its end, or a reset
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "closed on the other process; wait status " << status;

  sys::Fd client = ConnectTo(name);
  ASSERT_TRUE(client.Valid());
  ASSERT_EQ(::write(client.Get(), "mine", 4), 4);
  EXPECT_EQ(ReadSome(upstream.near.Get(), 4), "mine")
      << "nothing of the other process came through";
}

TEST(Relay, EndingItClosesBothConnections) {
  auto upstream = SocketPair();
  auto relay = Relay::Start(std::move(upstream.far));
  ASSERT_TRUE(relay);
  sys::Fd client = ConnectTo((*relay)->Name());
  ASSERT_TRUE(client.Valid());
  ASSERT_EQ(::write(client.Get(), "a", 1), 1);
  EXPECT_EQ(ReadSome(upstream.near.Get(), 1), "a");
  relay->reset();
  EXPECT_EQ(ReadSome(client.Get()), "");
  EXPECT_EQ(ReadSome(upstream.near.Get()), "");
}

}  // namespace
}  // namespace tolvocore
