#include "model/path_monitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace model {
namespace {

constexpr std::chrono::milliseconds kFallbackPeriod{2000};

// A socket that hears of every link and route change of its network namespace; -1
// when none can be had.
int openNetlink() {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd < 0) return -1;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

LinuxPathMonitor::LinuxPathMonitor(std::unique_ptr<shared::NetworkPaths> paths, Wakes wakes)
    : paths_(std::move(paths)), wakes_(wakes) {}

LinuxPathMonitor::~LinuxPathMonitor() {
  if (thread_.joinable()) {
    thread_.request_stop();
    wake();
    thread_.join();
  }
  if (netlink_ >= 0) ::close(netlink_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void LinuxPathMonitor::start(Handler handler) {
  if (thread_.joinable()) return;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without a way to wake the thread it must look by itself, or it would never stop.
  if (wakeFd_ < 0 && !wakes_.every) wakes_.every = kFallbackPeriod;
  if (wakes_.netlink) {
    netlink_ = openNetlink();
    if (netlink_ < 0 && !wakes_.every) wakes_.every = kFallbackPeriod;
  }
  thread_ = std::jthread(
      [this, handler = std::move(handler)](const std::stop_token& stop) { run(stop, handler); });
}

void LinuxPathMonitor::wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void LinuxPathMonitor::drainNetlink() {
  // Only the fact of a change matters: the path is read whole afterwards. A full
  // buffer (ENOBUFS) lost messages, which is a change too.
  std::array<char, 8192> buffer{};
  while (::recv(netlink_, buffer.data(), buffer.size(), 0) >= 0 || errno == ENOBUFS ||
         errno == EINTR) {
  }
}

void LinuxPathMonitor::run(const std::stop_token& stop, const Handler& handler) {
  std::optional<PathReport> last;
  const int timeout = wakes_.every ? static_cast<int>(wakes_.every->count()) : -1;
  while (!stop.stop_requested()) {
    PathReport report;
    report.path = paths_->current();
    // The path uses the interfaces of the default routes: none, no way out.
    report.satisfied = !report.path.used.isEmpty();
    if (report != last) {
      handler(report);
      last = report;
    }

    std::array<pollfd, 2> fds{{{wakeFd_, POLLIN, 0}, {netlink_, POLLIN, 0}}};
    const nfds_t count = netlink_ >= 0 ? 2 : 1;
    if (::poll(fds.data(), count, timeout) < 0 && errno != EINTR) return;
    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t counter = 0;
      [[maybe_unused]] const auto got = ::read(wakeFd_, &counter, sizeof counter);
    }
    if (count == 2 && (fds[1].revents & POLLIN) != 0) drainNetlink();
  }
}

}  // namespace model
