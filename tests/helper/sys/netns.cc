/*
 * Manages network namespaces for tests: the ip program creates, configures and deletes them, while
 * setns moves threads in and out. setns changes only the calling thread, so Enter keeps a
 * descriptor of the old namespace for Leave to return to. InNamespace and ListenIn use a
 * short-lived thread instead, which ends inside and never has to come back. A socket stays in the
 * namespace it was created in, so a listener made that way works from the caller's thread.
 */
#include "netns.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "sys/runner.h"

namespace testnet {

using namespace std::chrono_literals;

namespace {

base::Result<sys::Output> RunIp(std::vector<std::string> args) {
  sys::ProcessRunner runner;
  return runner.Run({.program = kIp, .args = std::move(args), .timeout = 10s});
}

}  // namespace

bool Ip(std::vector<std::string> args) {
  // Keeps a copy of the arguments for the failure text, because the next line moves them away.
  const sys::Command c{.program = kIp, .args = args};
  auto r = RunIp(std::move(args));
  if (r && r->Ok()) return true;
  ADD_FAILURE() << sys::Describe(c) << ": " << (r ? r->Combined() : r.error().text);
  return false;
}

void IpQuietly(std::vector<std::string> args) { (void)RunIp(std::move(args)); }

std::string IpOutput(std::vector<std::string> args) {
  const sys::Command c{.program = kIp, .args = args};
  auto r = RunIp(std::move(args));
  if (r && r->Ok()) return r->out;
  ADD_FAILURE() << sys::Describe(c) << ": " << (r ? r->Combined() : r.error().text);
  return "";
}

Netns::Netns(std::string name) : name_(std::move(name)) {
  // Removes a leftover of the same name, which would make the add fail.
  IpQuietly({"netns", "del", name_});
  ok_ = Ip({"netns", "add", name_}) && Ip({"-n", name_, "link", "set", "lo", "up"});
}

Netns::~Netns() {
  // The thread must be back home before the namespace's name is removed.
  Leave();
  IpQuietly({"netns", "del", name_});
}

bool Netns::Enter() {
  // Names the calling thread; /proc/self would show the main thread's namespace.
  home_ = sys::Fd(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
  sys::Fd target(::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC));
  if (!home_.Valid() || !target.Valid() || ::setns(target.Get(), CLONE_NEWNET) != 0) {
    ADD_FAILURE() << "cannot enter namespace " << name_ << ": " << std::strerror(errno);
    // Without this a later Leave would act as if Enter had succeeded.
    home_.Reset();
    return false;
  }
  return true;
}

void Netns::Leave() {
  if (!home_.Valid()) return;
  if (::setns(home_.Get(), CLONE_NEWNET) != 0) {
    ADD_FAILURE() << "cannot leave namespace " << name_ << ": " << std::strerror(errno);
  }
  home_.Reset();
}

sys::Fd ListenIn(const std::string& ns, int port) {
  sys::Fd result;
  // A thread of its own enters the namespace, so the caller's stays where it is.
  std::thread([&] {
    sys::Fd nsfd(::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC));
    // An early return leaves the result invalid, which is how the caller learns of a failure.
    if (!nsfd.Valid() || ::setns(nsfd.Get(), CLONE_NEWNET) != 0) return;
    sys::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    const int one = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) return;
    if (::listen(fd.Get(), 16) != 0) return;
    result = std::move(fd);
  }).join();
  return result;
}

std::string AcceptFrom(const sys::Fd& listener, int ms) {
  pollfd p{listener.Get(), POLLIN, 0};
  if (::poll(&p, 1, ms) != 1) return "";
  sockaddr_in from{};
  socklen_t len = sizeof(from);
  sys::Fd conn(::accept4(listener.Get(), reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC));
  if (!conn.Valid()) return "";
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
  return text;
}

void InNamespace(const std::string& ns, const std::function<void()>& f) {
  std::thread([&] {
    sys::Fd fd(::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC));
    // ASSERT returns from this lambda only, so f is skipped but the caller goes on.
    ASSERT_TRUE(fd.Valid() && ::setns(fd.Get(), CLONE_NEWNET) == 0) << "cannot enter " << ns;
    f();
  }).join();
}

}  // namespace testnet
