// Supervised children: what they are given at start, their output, their end and their stop.
#include "sys/child.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace sys {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

constexpr char kSh[] = "/bin/sh";

// Collects a child's output lines and how it ended, as its callbacks deliver them.
class Watch {
 public:
  Child::Output Output() {
    return [this](std::string_view line) {
      std::lock_guard lock(mu_);
      lines_.emplace_back(line);
      cv_.notify_all();
    };
  }
  Child::Exited Exited() {
    return [this](const std::string& how) {
      std::lock_guard lock(mu_);
      ends_.push_back(how);
    };
  }
  // Waits until the child has written `line`.
  bool Saw(const std::string& line) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 5s, [&] { return std::ranges::find(lines_, line) != lines_.end(); });
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mu_);
    return lines_;
  }
  std::vector<std::string> Ends() {
    std::lock_guard lock(mu_);
    return ends_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  std::vector<std::string> ends_;
};

std::unique_ptr<Child> Sh(const std::string& script, Watch& watch,
                          std::vector<std::string> env = {},
                          std::optional<gid_t> gid = std::nullopt) {
  auto child =
      Child::Spawn({.program = kSh, .args = {"-c", script}, .env = std::move(env), .gid = gid},
                   watch.Output(), watch.Exited());
  EXPECT_TRUE(child) << child.error().text;
  return child ? std::move(*child) : nullptr;
}

TEST(Child, PassesOnItsOutputAndNoticesItsEnd) {
  Watch watch;
  auto child = Sh("echo one; echo two >&2; printf 'no newline'; exit 3", watch);
  ASSERT_TRUE(child);
  EXPECT_GT(child->Pid(), 0);
  ASSERT_TRUE(child->Wait(5s));
  EXPECT_FALSE(child->Running());
  EXPECT_EQ(child->How(), "exited with status 3");
  EXPECT_THAT(watch.Lines(), ElementsAre("one", "two", "no newline"));
  child->Stop(1s);  // returns once the supervisor is done; the end is reported once
  EXPECT_THAT(watch.Ends(), ElementsAre("exited with status 3"));
  EXPECT_FALSE(child->Signal(0)) << "a reaped child takes no signal";
}

TEST(Child, LongLinesComeInPieces) {
  Watch watch;
  auto child = Sh("head -c 5000 /dev/zero | tr '\\0' x; echo", watch);
  ASSERT_TRUE(child && child->Wait(5s));
  child->Stop(1s);
  const auto lines = watch.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(Child::kMaxLine, 'x'));
  EXPECT_EQ(lines[1], std::string(5000 - Child::kMaxLine, 'x'));
}

TEST(Child, GetsOnlyTheEnvironmentAndDescriptorsItIsGiven) {
  int leak[2];
  ASSERT_EQ(::pipe(leak), 0) << "descriptors without close-on-exec";
  Watch watch;
  const std::string fd = std::to_string(leak[1]);
  auto child =
      Sh("env; if [ -e /proc/self/fd/" + fd + " ]; then echo leaked; fi; read x; echo in=$x", watch,
         {"WG_PROCESS_FOREGROUND=1", "LOG_LEVEL=error"});
  ASSERT_TRUE(child && child->Wait(5s));
  ::close(leak[0]);
  ::close(leak[1]);
  // The shell adds PWD itself; nothing comes from the test's own environment.
  auto lines = watch.Lines();
  std::erase_if(lines, [](const std::string& l) { return l.starts_with("PWD="); });
  EXPECT_THAT(lines,
              ::testing::UnorderedElementsAre("WG_PROCESS_FOREGROUND=1", "LOG_LEVEL=error", "in="));
}

TEST(Child, MissingProgramFailsAtOnce) {
  const auto r = Child::Spawn({.program = "/nonexistent/tolvo-" + std::to_string(::getpid())});
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().text, ::testing::HasSubstr("No such file or directory"));
  EXPECT_FALSE(Child::Spawn({}));
}

TEST(Child, StopEndsItWithTermThenKill) {
  Watch watch;
  auto polite = Sh("echo ready; exec sleep 30", watch);
  ASSERT_TRUE(polite && watch.Saw("ready"));
  polite->Stop(5s);
  EXPECT_EQ(polite->How(), "killed by signal 15");

  // One that ignores the request is killed once the grace has passed.
  auto stubborn = Sh("trap '' TERM; echo stubborn; exec sleep 30", watch);
  ASSERT_TRUE(stubborn && watch.Saw("stubborn"));
  const auto start = std::chrono::steady_clock::now();
  stubborn->Stop(100ms);
  EXPECT_EQ(stubborn->How(), "killed by signal 9");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  stubborn->Stop(100ms);  // again: nothing left to do
  EXPECT_THAT(watch.Ends(), ElementsAre("killed by signal 15", "killed by signal 9"));
}

TEST(Child, StartsWithDefaultSignalsWhateverTheDaemonBlocksOrIgnores) {
  // A daemon that waits for its stop signals blocks them in its threads; one that writes to
  // sockets ignores SIGPIPE. Neither may reach the child.
  sigset_t term, old;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &old), 0);
  struct sigaction ignore {
  }, old_pipe{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  Watch watch;
  auto child = Sh("grep -E '^Sig(Blk|Ign)' /proc/self/status; echo ready; exec sleep 30", watch);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  ASSERT_TRUE(child && watch.Saw("ready"));
  EXPECT_THAT(watch.Lines(), ::testing::Contains("SigBlk:\t0000000000000000"));
  EXPECT_THAT(watch.Lines(), ::testing::Contains("SigIgn:\t0000000000000000"));
  child->Stop(5s);
  EXPECT_EQ(child->How(), "killed by signal 15");
}

TEST(Child, RunsUnderTheGroupItIsGiven) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing group needs root";
  Watch watch;
  auto child = Sh("id -g; id -G", watch, {"PATH=/usr/bin:/bin"}, 4242);
  ASSERT_TRUE(child && child->Wait(5s));
  EXPECT_EQ(child->How(), "exited with status 0");
  EXPECT_THAT(watch.Lines(), ElementsAre("4242", "4242"));
}

TEST(Child, DestroyingStopsIt) {
  Watch watch;
  pid_t pid = 0;
  {
    auto child = Sh("echo ready; exec sleep 30", watch);
    ASSERT_TRUE(child && watch.Saw("ready"));
    pid = child->Pid();
  }
  EXPECT_THAT(watch.Ends(), ElementsAre("killed by signal 15"));
  EXPECT_NE(::kill(pid, 0), 0) << "no process is left with its id";
}

TEST(Child, OutlivesTheThreadThatStartedItButNotTheDaemon) {
  // A connection task starts the engine and ends long before the engine should.
  Watch watch;
  std::unique_ptr<Child> child;
  std::thread([&] { child = Sh("echo ready; exec sleep 30", watch); }).join();
  ASSERT_TRUE(child && watch.Saw("ready"));
  EXPECT_FALSE(child->Wait(200ms));
  child->Stop(5s);
  EXPECT_EQ(child->How(), "killed by signal 15");

  // A daemon killed outright takes its children with it. The test adopts the orphan to see
  // how it ended.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  Fd read_end(fds[0]), write_end(fds[1]);
  const pid_t daemon = ::fork();
  ASSERT_GE(daemon, 0);
  if (daemon == 0) {
    Watch inner;
    auto engine = Child::Spawn({.program = kSh, .args = {"-c", "exec sleep 30"}});
    const pid_t pid = engine ? (*engine)->Pid() : -1;
    [[maybe_unused]] const ssize_t n = ::write(write_end.Get(), &pid, sizeof(pid));
    ::raise(SIGKILL);
  }
  write_end.Reset();
  pid_t engine = -1;
  ASSERT_EQ(::read(read_end.Get(), &engine, sizeof(engine)), static_cast<ssize_t>(sizeof(engine)));
  int wstatus = 0;
  ASSERT_EQ(::waitpid(daemon, &wstatus, 0), daemon);
  ASSERT_GT(engine, 0);
  ASSERT_EQ(::waitpid(engine, &wstatus, 0), engine);  // within the test's timeout
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL) << wstatus;
}

}  // namespace
}  // namespace sys
