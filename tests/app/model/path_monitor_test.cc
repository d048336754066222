#include "model/path_monitor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace model {
namespace {

// A path the test changes while the monitor runs.
class ScriptedPaths final : public shared::NetworkPaths {
 public:
  explicit ScriptedPaths(std::mutex& mutex, shared::NetworkPath& path)
      : mutex_(mutex), path_(path) {}
  [[nodiscard]] shared::NetworkPath current() const override {
    const std::scoped_lock lock(mutex_);
    return path_;
  }

 private:
  std::mutex& mutex_;
  shared::NetworkPath& path_;
};

TEST(PollingPathMonitorTest, ReportsAtStartAndOnEachChangeOnly) {
  std::mutex mutex;
  shared::NetworkPath path;  // no route out
  std::vector<PathReport> reports;
  std::condition_variable arrived;
  {
    PollingPathMonitor monitor(std::make_unique<ScriptedPaths>(mutex, path),
                               std::chrono::milliseconds(5));
    monitor.start([&](const PathReport& report) {
      const std::scoped_lock lock(mutex);
      reports.push_back(report);
      arrived.notify_all();
    });
    const auto waitFor = [&](std::size_t count) {
      std::unique_lock lock(mutex);
      return arrived.wait_for(lock, std::chrono::seconds(5),
                              [&] { return reports.size() >= count; });
    };
    ASSERT_TRUE(waitFor(1));
    {
      const std::scoped_lock lock(mutex);
      path.used = {shared::InterfaceType::WiFi};
      path.available = {shared::InterfaceType::WiFi};
    }
    ASSERT_TRUE(waitFor(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // several unchanged looks
  }
  // The monitor is gone: nothing more arrives.
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_FALSE(reports[0].satisfied);
  EXPECT_TRUE(reports[1].satisfied);
  EXPECT_EQ(reports[1].path.used, QList{shared::InterfaceType::WiFi});
}

}  // namespace
}  // namespace model
