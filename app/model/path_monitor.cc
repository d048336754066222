#include "model/path_monitor.h"

#include <optional>

namespace model {

PollingPathMonitor::PollingPathMonitor(std::unique_ptr<shared::NetworkPaths> paths,
                                       std::chrono::milliseconds period)
    : paths_(std::move(paths)), period_(period) {}

PollingPathMonitor::~PollingPathMonitor() {
  if (thread_.joinable()) {
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
  }
}

void PollingPathMonitor::start(Handler handler) {
  if (thread_.joinable()) return;
  thread_ = std::jthread(
      [this, handler = std::move(handler)](const std::stop_token& stop) { run(stop, handler); });
}

void PollingPathMonitor::run(const std::stop_token& stop, const Handler& handler) {
  std::optional<PathReport> last;
  while (!stop.stop_requested()) {
    PathReport report;
    report.path = paths_->current();
    // A path that uses no interface is no path at all.
    report.satisfied = !report.path.used.isEmpty();
    if (report != last) {
      handler(report);
      last = report;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, period_, [] { return false; });
  }
}

}  // namespace model
