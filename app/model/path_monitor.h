// Watching the network path: whether it is usable and which interfaces it uses.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "shared/network_key.h"

namespace model {

// One report of the path.
struct PathReport {
  bool satisfied = false;  // traffic can leave the machine
  shared::NetworkPath path;
  bool operator==(const PathReport&) const = default;
};

// Reports the path once when started and again on each change, on a thread of its
// own. Destroying the monitor stops it and waits for a report in progress, so the
// handler never runs once the monitor is gone.
class PathMonitor {
 public:
  using Handler = std::function<void(const PathReport&)>;

  virtual ~PathMonitor() = default;
  PathMonitor(const PathMonitor&) = delete;
  PathMonitor& operator=(const PathMonitor&) = delete;

  // Called once.
  virtual void start(Handler handler) = 0;

 protected:
  PathMonitor() = default;
};

// The path on Linux, read with `paths` on a thread of its own: once when started, and
// again whenever rtnetlink tells of a link or route change, on wake(), and every
// `every` when that is set. Where no rtnetlink socket can be opened it falls back to a
// look every two seconds. Satisfied while a default route exists.
struct PathWakes {
  bool netlink = true;
  std::optional<std::chrono::milliseconds> every;
};

class LinuxPathMonitor final : public PathMonitor {
 public:
  using Wakes = PathWakes;

  explicit LinuxPathMonitor(std::unique_ptr<shared::NetworkPaths> paths, Wakes wakes = {});
  ~LinuxPathMonitor() override;

  // Opens the rtnetlink socket in the calling thread's network namespace.
  void start(Handler handler) override;
  // Looks at the path again soon; from any thread.
  void wake();

 private:
  void run(const std::stop_token& stop, const Handler& handler);
  void drainNetlink();

  std::unique_ptr<shared::NetworkPaths> paths_;
  Wakes wakes_;
  int netlink_ = -1;
  int wakeFd_ = -1;      // an eventfd: wake() and the stop request
  std::jthread thread_;  // last: stopped and joined before the members above go
};

}  // namespace model
