// The daemon's start-up order, serving, and shutdown, with fakes for the system.
#include "cmd/daemon.h"

#include <gtest/gtest.h>
#include <fstream>

#include "helper/macsock/fakes.h"
#include "helper/tunnel/fakes.h"
#include "sys/fake_runner.h"

namespace cmd {
namespace {

// Reports its closing, and whether a block still stood then, to the test's event list.
class ClosingCore : public tunnel::testing::FakeCore {
 public:
  explicit ClosingCore(std::function<void(const std::string&)> event) : event_(std::move(event)) {}
  void Close() override { event_(blocked ? "close blocked" : "close"); }

 private:
  std::function<void(const std::string&)> event_;
};

class DaemonTest : public ::testing::Test {
 protected:
  DaemonTest()
      : paths{root.Path()},
        groups(NewEtcGroups(runner, paths)),
        env{paths,
            "1.0.0-13",
            [this] { return as_root; },
            [this] { Event("purge"); },
            *groups,
            [this](std::int64_t gid) -> base::Result<void> {
              Event("join " + std::to_string(gid));
              return {};
            },
            identity,
            [this](std::int64_t gid, auto check) -> std::unique_ptr<tunnel::Core> {
              Event("core " + std::to_string(gid));
              is_app = std::move(check);
              auto c = std::make_unique<ClosingCore>([this](const std::string& e) { Event(e); });
              core = c.get();
              return c;
            },
            [] { return std::make_unique<tunnel::testing::ScriptRoad>(); },
            [this](const std::string& line) { Event("log " + line); },
            [this] { OnSignal(); },
            [this] { Event("abort"); }} {
    std::filesystem::create_directories(paths.Under("/etc"));
    std::ofstream(paths.Under("/etc/group")) << "_tolvovpn:x:471:\n";
    std::filesystem::create_directories(paths.Socket().parent_path());
    std::filesystem::create_directories(paths.SupportDir());
  }

  void Event(const std::string& e) {
    std::lock_guard lock(mu);
    events.push_back(e);
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mu);
    return events;
  }
  void WriteConf() {
    std::ofstream(paths.AppJSON())
        << R"({"exe":"/Applications/T.app/Contents/MacOS/T","cdhash":"ab"})";
  }
  // While serving: what the test wants to look at before the signal arrives.
  std::function<void()> while_serving = [] {};
  void OnSignal() {
    Event("signal");
    while_serving();
  }

  macsock::testing::TempRoot root;
  sys::Paths paths;
  sys::FakeRunner runner;
  std::unique_ptr<Groups> groups;
  macsock::testing::FakeIdentity identity;
  ClosingCore* core = nullptr;
  std::function<bool(std::uint32_t, const std::string&)> is_app;
  bool as_root = true;
  std::mutex mu;
  std::vector<std::string> events;
  DaemonEnv env;
};

TEST_F(DaemonTest, PurgeComesBeforeAppJsonAndAMissingOneEndsTheStart) {
  EXPECT_EQ(DaemonVerb(env), 1);
  const auto e = Events();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], "purge");
  EXPECT_EQ(e[1].substr(0, 4), "log ");  // the app.json failure, nothing after it
}

TEST_F(DaemonTest, NotRootReadsAppJsonWithoutPurgingThenRefuses) {
  as_root = false;
  WriteConf();
  EXPECT_EQ(DaemonVerb(env), 1);
  EXPECT_EQ(Events(), std::vector<std::string>{"log must run as root"});
}

TEST_F(DaemonTest, RunNeedsTheApp) {
  auto bundles = NewPlistBundles();
  EXPECT_EQ(RunVerb(env, *bundles, ""), 1);
  EXPECT_EQ(Events(), std::vector<std::string>{"log -app is required"});
}

TEST_F(DaemonTest, AMissingGroupFailsWithItsName) {
  std::ofstream(paths.Under("/etc/group")) << "wheel:x:0:\n";
  WriteConf();
  EXPECT_EQ(DaemonVerb(env), 1);
  EXPECT_EQ(Events().back(), "log group _tolvovpn: no gid");
}

TEST_F(DaemonTest, ServesInOrderReArmsTheNoteAndShutsDownCleanly) {
  WriteConf();
  std::ofstream(paths.BlockNote()) << "501 4242\n";
  // A vault write that a kill cut short.
  std::filesystem::create_directories(paths.VaultDir());
  std::ofstream(paths.VaultDir() / "501.json.new") << "";
  bool socket_seen = false;
  while_serving = [&] {
    socket_seen = std::filesystem::exists(paths.Socket());
    EXPECT_FALSE(std::filesystem::exists(paths.VaultDir() / "501.json.new"));
    // The re-armed block stands while serving.
    EXPECT_TRUE(core->blocked);
    // The allowed-app check asks about the allowed executable: no such process here.
    ASSERT_TRUE(is_app);
    EXPECT_FALSE(is_app(99999, "501"));
  };
  EXPECT_EQ(DaemonVerb(env), 0);
  EXPECT_TRUE(socket_seen);
  EXPECT_FALSE(std::filesystem::exists(paths.Socket()));  // the listener removed it
  const auto e = Events();
  const std::vector<std::string> want = {
      "purge", "join 471", "purge", "core 471", "log listening 1.0.0-13", "signal"};
  ASSERT_GE(e.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 6), want);
  // Shutdown: the session lifted the block, then the core was closed.
  EXPECT_EQ(e.back(), "close");
}

TEST_F(DaemonTest, AShutdownThatHangsPurgesAndEndsAnyway) {
  WriteConf();
  env.shutdown_limit = std::chrono::milliseconds(100);
  // A core whose close never returns within the limit.
  env.make_core = [this](std::int64_t, auto) -> std::unique_ptr<tunnel::Core> {
    class SlowCore : public ClosingCore {
     public:
      using ClosingCore::ClosingCore;
      void Close() override { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }
    };
    auto c = std::make_unique<SlowCore>([](const std::string&) {});
    core = c.get();
    return c;
  };
  EXPECT_EQ(DaemonVerb(env), 0);
  const auto e = Events();
  EXPECT_EQ(e.back(), "purge");
  // Let the detached shutdown finish before the fakes go away.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace cmd
