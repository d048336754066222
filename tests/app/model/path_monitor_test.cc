#include "model/path_monitor.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/shared/fake_system.h"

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

TEST(LinuxPathMonitorTest, ReportsAtStartAndOnEachChangeOnly) {
  std::mutex mutex;
  shared::NetworkPath path;  // no route out
  std::vector<PathReport> reports;
  std::condition_variable arrived;
  {
    LinuxPathMonitor monitor(std::make_unique<ScriptedPaths>(mutex, path),
                             {.netlink = false, .every = std::chrono::milliseconds(5)});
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

// The reports of a monitor, collected from its thread.
class Reports {
 public:
  PathMonitor::Handler handler() {
    return [this](const PathReport& report) {
      const std::scoped_lock lock(mutex_);
      reports_.push_back(report);
      arrived_.notify_all();
    };
  }
  // Waits up to five seconds for the `count`th report and gives it.
  std::optional<PathReport> wait(std::size_t count) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return reports_.size() >= count; }))
      return std::nullopt;
    return reports_[count - 1];
  }
  std::size_t size() {
    const std::scoped_lock lock(mutex_);
    return reports_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<PathReport> reports_;
};

using shared::testing::FakeSystem;
const FakeSystem::Link kLo{.name = "lo", .index = 1, .type = 772, .device = false};
const FakeSystem::Link kWlan{.name = "wlan0", .index = 3, .wireless = true};

TEST(LinuxPathMonitorTest, ReportsTheTreesPathWhenWoken) {
  FakeSystem system({kLo, kWlan});
  system.routes("", "");
  Reports reports;
  LinuxPathMonitor monitor(std::make_unique<shared::LinuxNetworkPaths>(system.root()),
                           {.netlink = false});
  monitor.start(reports.handler());
  const auto first = reports.wait(1);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->satisfied);  // Wi-Fi is up, but no default route leads out
  EXPECT_EQ(first->path.available,
            (QList{shared::InterfaceType::Loopback, shared::InterfaceType::WiFi}));

  system.routes(shared::testing::v4Default("wlan0", 600), "");
  // Nothing looks by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(reports.size(), 1U);
  monitor.wake();
  const auto second = reports.wait(2);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->satisfied);
  EXPECT_EQ(second->path.used, QList{shared::InterfaceType::WiFi});
  EXPECT_EQ(shared::NetworkKey::interface(second->path), QStringLiteral("wifi"));
}

// Sets a link of the calling thread's network namespace up, which the kernel announces
// on rtnetlink.
bool setLinkUp(const char* name) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
  bool done = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  done = done && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  ::close(fd);
  return done;
}

TEST(LinuxPathMonitorTest, AKernelLinkMessageWakesIt) {
  FakeSystem system({kLo, kWlan});
  system.routes("", "");
  Reports reports;
  bool isolated = false;
  // A private network namespace, entered by this thread alone, so that the message
  // comes from a change of the test's own.
  std::thread([&] {
    if (::unshare(CLONE_NEWNET) != 0) return;
    isolated = true;
    LinuxPathMonitor monitor(std::make_unique<shared::LinuxNetworkPaths>(system.root()));
    monitor.start(reports.handler());
    ASSERT_TRUE(reports.wait(1));
    system.routes(shared::testing::v4Default("wlan0", 600), "");
    ASSERT_TRUE(setLinkUp("lo"));
    const auto second = reports.wait(2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->satisfied);
  }).join();
  if (!isolated) GTEST_SKIP() << "no network namespace of our own (needs root)";
}

}  // namespace
}  // namespace model
