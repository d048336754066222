// Child processes: argument vectors, standard streams, exit status, time limit and output cap.
#include "sys/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace sys {
namespace {

using namespace std::chrono_literals;

// Fails the test only when the run itself failed. A nonzero exit status is still a result and is
// left for the caller to check.
Output MustRun(Command c) {
  ProcessRunner runner;
  auto r = runner.Run(c);
  EXPECT_TRUE(r) << Describe(c) << ": " << (r ? "" : r.error().text);
  return r ? *r : Output{};
}

TEST(ProcessRunner, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  // A shell would expand $HOME, end the command at the semicolon and run id; here the text must
  // come back unchanged.
  const auto o = MustRun({.program = "/bin/echo", .args = {"$HOME", "a;b", "x y", "`id`"}});
  EXPECT_EQ(o.out, "$HOME a;b x y `id`\n");
  EXPECT_TRUE(o.Ok());
}

TEST(ProcessRunner, SeparatesTheStreamsAndReportsTheExitStatus) {
  const auto o = MustRun({.program = "/bin/sh", .args = {"-c", "echo out; echo err >&2; exit 3"}});
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.out, "out\n");
  EXPECT_EQ(o.err, "err\n");
  EXPECT_EQ(o.Combined(), "out\nerr\n");
  EXPECT_FALSE(o.Ok());
}

TEST(ProcessRunner, ReportsTheSignalThatEndedTheChild) {
  // $$ is the shell's own process id, so the direct child is the one that dies.
  const auto o = MustRun({.program = "/bin/sh", .args = {"-c", "kill -TERM $$"}});
  EXPECT_EQ(o.signal, SIGTERM);
  EXPECT_FALSE(o.Ok());
}

TEST(ProcessRunner, FeedsStandardInputOrNothing) {
  EXPECT_EQ(MustRun({.program = "/bin/cat", .input = "line one\nline two"}).out,
            "line one\nline two");
  // Absent input is /dev/null, so a reader of standard input does not wait for it.
  EXPECT_EQ(MustRun({.program = "/bin/cat", .timeout = 5s}).out, "");
  // Empty input must behave like absent input: cat sees the end at once.
  EXPECT_EQ(MustRun({.program = "/bin/cat", .input = "", .timeout = 5s}).out, "");
}

TEST(ProcessRunner, MovesMoreThanAPipeFullBothWaysAtOnce) {
  // 3 MiB is far more than a pipe holds. A runner that wrote the whole input before reading would
  // block for good, since cat stops reading once its own output pipe is full.
  std::string big(3 << 20, 'x');
  // Marks each block of 4096 bytes with a letter (a, o, c and so on), so that lost or swapped
  // blocks are noticed.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i % 26);
  const auto o = MustRun({.program = "/bin/cat", .input = big});
  EXPECT_EQ(o.out.size(), big.size());
  // Compared outside EXPECT_EQ so that a failure does not print megabytes.
  EXPECT_TRUE(o.out == big);
}

TEST(ProcessRunner, AChildThatIgnoresItsInputDoesNotHurtTheCaller) {
  // The write meets a closed pipe; without care SIGPIPE would end this test process.
  const auto o = MustRun({.program = "/bin/true", .input = std::string(1 << 20, 'x')});
  EXPECT_TRUE(o.Ok());
}

TEST(ProcessRunner, FailsWhenTheProgramCannotStart) {
  ProcessRunner runner;
  // A program that cannot start is an error of the run, not an exit status.
  auto r = runner.Run({.program = "/nonexistent/tolvo-tool"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "/nonexistent/tolvo-tool: No such file or directory");
  EXPECT_FALSE(runner.Run({.program = ""}));
}

TEST(ProcessRunner, KillsTheChildAndItsChildrenAtTheTimeout) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tolvo-runner-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto pidfile = dir / "pid";
  ProcessRunner runner;
  const auto start = std::chrono::steady_clock::now();
  // The shell starts sleep in the background, notes its process id and waits. Killing only the
  // shell would leave sleep running.
  auto r = runner.Run({.program = "/bin/sh",
                       .args = {"-c", "sleep 30 & echo $! > " + pidfile.string() + "; wait"},
                       .timeout = 1000ms});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "/bin/sh: timed out after 1000 ms");
  // Well below the 30 seconds of sleep, so the runner cannot have waited for it to end.
  EXPECT_LT(took, 5s);

  std::ifstream in(pidfile);
  pid_t grandchild = 0;
  in >> grandchild;
  ASSERT_GT(grandchild, 0);
  // Gone, or at most a zombie waiting for a parent that reaps it: no longer running.
  // The kill is sent at the timeout; on a loaded machine it may take a moment to land.
  auto running = [&] {
    // The file begins with the process id, the name in brackets and the state. Reading by words
    // works because "sleep" contains no space; a missing file makes the read fail, which counts as
    // not running.
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string pid_text, comm, state;
    return static_cast<bool>(stat >> pid_text >> comm >> state) && state != "Z";
  };
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(running()) << "sleep still runs";
  std::filesystem::remove_all(dir);
}

TEST(ProcessRunner, StopsAChildThatWritesTooMuch) {
  ProcessRunner runner;
  // yes never stops by itself, so the cap must end it, and going over gives an error instead of
  // shortened output.
  auto r = runner.Run({.program = "/usr/bin/yes", .timeout = 5s, .maxOutput = 1000});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "/usr/bin/yes: more than 1000 bytes of output");
}

TEST(ProcessRunner, TheChildInheritsNoOtherDescriptor) {
  const int fd = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(fd, 0);
  // dup2 leaves the copy without close-on-exec, so descriptor 57 would reach the child unless the
  // runner prevents it.
  ASSERT_GE(::dup2(fd, 57), 0);
  ASSERT_TRUE(std::filesystem::exists("/proc/self/fd/57"));
  // /proc/self is ls itself here, so ls fails if it did not inherit the descriptor.
  const auto o = MustRun({.program = "/bin/ls", .args = {"/proc/self/fd/57"}});
  ::close(57);
  ::close(fd);
  EXPECT_NE(o.status, 0) << o.out;
}

TEST(ProcessRunner, RunsFromSeveralThreadsAtOnce) {
  ProcessRunner runner;
  std::vector<std::string> outs(8);
  {
    // The jthreads join at the end of this block, before the results are read.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < outs.size(); ++i) {
      // The index is captured by value, and each thread writes only its own element, so no lock is
      // needed.
      threads.emplace_back([&, i] {
        auto r = runner.Run({.program = "/bin/sh",
                             .args = {"-c", "read x; echo \"$x $1\"", "sh", std::to_string(i)},
                             .input = "from " + std::to_string(i) + "\n"});
        if (r) outs[i] = r->out;
      });
    }
  }
  for (std::size_t i = 0; i < outs.size(); ++i) {
    const auto n = std::to_string(i);
    EXPECT_EQ(outs[i], "from " + n + " " + n + "\n");
  }
}

TEST(Describe, JoinsProgramAndArguments) {
  EXPECT_EQ(Describe({.program = "/sbin/pfctl", .args = {"-a", "x", "-F", "rules"}}),
            "/sbin/pfctl -a x -F rules");
  EXPECT_EQ(Describe({.program = "/bin/true"}), "/bin/true");
}

}  // namespace
}  // namespace sys
