// Watching the network path: whether it is usable and which interfaces it uses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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

// The path on Linux, looked at every `period`: satisfied while some default route
// leads out through an interface that is up.
class PollingPathMonitor final : public PathMonitor {
 public:
  explicit PollingPathMonitor(std::unique_ptr<shared::NetworkPaths> paths,
                              std::chrono::milliseconds period = std::chrono::seconds(2));
  ~PollingPathMonitor() override;

  void start(Handler handler) override;

 private:
  void run(const std::stop_token& stop, const Handler& handler);

  std::unique_ptr<shared::NetworkPaths> paths_;
  const std::chrono::milliseconds period_;
  std::mutex mutex_;  // guards the wait only
  std::condition_variable_any wake_;
  std::jthread thread_;  // last: stopped and joined before the members above go
};

}  // namespace model
