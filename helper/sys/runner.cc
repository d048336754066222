/*
 * Runs one child process to its end and gathers its output without letting any pipe block the
 * others. Run prepares the pipes and spawn attributes, starts the child, closes its own copies of
 * the child's ends, then loops on poll to feed input, drain both output streams and notice the
 * exit. All of that happens on the calling thread and in local variables, so concurrent calls
 * share no state here. Once the child runs, a timeout, a poll error or too much output goes
 * through KillAndReap before Run returns its error.
 */
#include "sys/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "sys/conn.h"

extern char** environ;

namespace sys {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  Fd read;
  Fd write;
};

base::Result<Pipe> MakePipe() {
  int fds[2];
  // Close-on-exec is set as the pipe is made, leaving no moment in which a child spawned by
  // another thread could inherit an end. A stray copy of a write end would hold back end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(base::Errno("pipe", errno));
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the daemon. The
// signal is blocked for this thread around the write and a SIGPIPE it caused is taken back.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was pending before the write belongs to someone else and must stay pending.
  // Standard signals do not queue, so the two could not be told apart afterwards.
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = ::write(fd, data, size);
  // Saved here because the signal calls below may overwrite errno, which the caller examines.
  const int err = errno;
  if (n < 0 && err == EPIPE && !was_pending) {
    const timespec zero{};
    while (sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return n;
}

// Reads what a non-blocking pipe holds; false once it reached end of file (or failed).
bool Drain(int fd, std::string& into) {
  std::array<char, 16384> buf;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n > 0) {
      into.append(buf.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    // An empty pipe whose writer is still there gives EAGAIN, so the stream stays open and is
    // polled again.
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void Reap(pid_t pid, int& wstatus) {
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
}

// The child leads its own process group, so a timeout takes its children with it.
void KillAndReap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  // SIGKILL cannot be caught, so this blocking wait is expected to be short; without it the child
  // would remain a zombie.
  int wstatus = 0;
  Reap(pid, wstatus);
}

// Ties the spawn objects to a scope, so each return from Run destroys them. Copying is off because
// two copies would destroy the same objects twice.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

std::string Describe(const Command& command) {
  std::string text = command.program;
  for (const auto& a : command.args) text += " " + a;
  return text;
}

base::Result<Output> ProcessRunner::Run(const Command& command) {
  const std::string& name = command.program;
  if (name.empty()) return base::Fail("run: no program");

  Fd in_read, in_write;
  if (command.input) {
    auto p = MakePipe();
    if (!p) return std::unexpected(p.error());
    in_read = std::move(p->read);
    in_write = std::move(p->write);
  } else {
    in_read = Fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!in_read.Valid()) return std::unexpected(base::Errno("/dev/null", errno));
  }
  auto out = MakePipe();
  if (!out) return std::unexpected(out.error());
  auto err = MakePipe();
  if (!err) return std::unexpected(err.error());

  SpawnSetup s;
  posix_spawn_file_actions_adddup2(&s.actions_, in_read.Get(), 0);
  posix_spawn_file_actions_adddup2(&s.actions_, out->write.Get(), 1);
  posix_spawn_file_actions_adddup2(&s.actions_, err->write.Get(), 2);
  // Nothing the daemon holds open (sockets, vault files) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&s.actions_, 3);

  // Blocked and ignored signals survive exec. An empty mask and default actions keep the child
  // from inheriting the daemon's choices, such as a blocked SIGTERM.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&s.attr_, &none);
  posix_spawnattr_setsigdefault(&s.attr_, &defaults);
  // Group 0 means a new group whose id is the child's pid, which is what lets KillAndReap address
  // the whole group as -pid.
  posix_spawnattr_setpgroup(&s.attr_, 0);
  posix_spawnattr_setflags(&s.attr_,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  // Two extra slots: the program's name in front and the null that ends the array.
  argv.reserve(command.args.size() + 2);
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const auto& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (const int rc = ::posix_spawn(&pid, name.c_str(), &s.actions_, &s.attr_, argv.data(), environ);
      rc != 0) {
    return std::unexpected(base::Errno(name, rc));
  }
  // The child now has its own copies. While this process kept a write end open, the reads below
  // would never reach end of file; while it kept in_read, a write to a departed child would not
  // fail with EPIPE.
  in_read.Reset();
  out->write.Reset();
  err->write.Reset();

  // Without pidfds (old kernels) the exit is polled every few milliseconds instead.
  Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (in_write.Valid()) SetNonBlocking(in_write.Get());
  SetNonBlocking(out->read.Get());
  SetNonBlocking(err->read.Get());

  const auto deadline = Clock::now() + command.timeout;
  const std::string_view input = command.input ? std::string_view(*command.input) : "";
  std::size_t written = 0;
  // With nothing to write, the pipe is closed at once so that the child sees end of file instead
  // of waiting for input.
  if (in_write.Valid() && input.empty()) in_write.Reset();

  Output result;
  bool out_open = true, err_open = true, exited = false;
  int wstatus = 0;
  // The exit alone does not end the loop: both streams must reach end of file too, so output still
  // in the pipes is collected. A grandchild that keeps a stream open therefore holds Run until the
  // deadline.
  while (out_open || err_open || !exited) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as expired; only a deadline
    // that has been reached gives 0 or less.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      KillAndReap(pid);
      return base::Fail(name + ": timed out after " + std::to_string(command.timeout.count()) +
                        " ms");
    }
    // The cap makes the value fit poll's int. A longer timeout just takes more rounds, as the time
    // left is computed anew in each.
    int wait_ms = static_cast<int>(std::min<long long>(left, 1'000'000));
    std::array<pollfd, 4> fds{};
    std::size_t n = 0;
    // Closed descriptors take no slot, and null tells the code below that there is nothing to
    // check. The pointers stay good because the array has a fixed size, with room for all four
    // calls.
    const auto add = [&](const Fd& fd, short events) -> pollfd* {
      if (!fd.Valid()) return nullptr;
      fds[n] = pollfd{fd.Get(), events, 0};
      return &fds[n++];
    };
    pollfd* in_poll = add(in_write, POLLOUT);
    pollfd* out_poll = out_open ? add(out->read, POLLIN) : nullptr;
    pollfd* err_poll = err_open ? add(err->read, POLLIN) : nullptr;
    pollfd* pid_poll = exited ? nullptr : add(pidfd, POLLIN);
    if (!exited && !pidfd.Valid()) wait_ms = std::min(wait_ms, 5);

    const int rc = ::poll(fds.data(), n, wait_ms);
    if (rc < 0 && errno != EINTR) {
      const int e = errno;
      KillAndReap(pid);
      return std::unexpected(base::Errno("poll", e));
    }
    // Any event counts, not just POLLOUT: when the reader has gone poll reports an error, and the
    // failing write then closes the pipe.
    if (in_poll != nullptr && in_poll->revents != 0) {
      const ssize_t w =
          WriteWithoutSigpipe(in_write.Get(), input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<std::size_t>(w);
      // A child that stops reading early is its own business; its exit status tells.
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        in_write.Reset();
      }
    }
    if (out_poll != nullptr && out_poll->revents != 0)
      out_open = Drain(out->read.Get(), result.out);
    if (err_poll != nullptr && err_poll->revents != 0)
      err_open = Drain(err->read.Get(), result.err);
    // The cap holds for each stream separately and is inclusive: with the default, 16777216 bytes
    // pass and one more fails the run.
    if (result.out.size() > command.maxOutput || result.err.size() > command.maxOutput) {
      KillAndReap(pid);
      return base::Fail(name + ": more than " + std::to_string(command.maxOutput) +
                        " bytes of output");
    }
    // Without a pidfd there is no event to wait for, so each round asks. WNOHANG gives 0 while the
    // child still runs, which leaves exited false.
    if (!exited && (pid_poll == nullptr || pid_poll->revents != 0)) {
      pid_t got;
      while ((got = ::waitpid(pid, &wstatus, WNOHANG)) < 0 && errno == EINTR) {
      }
      // Someone else reaped the child: its status is unknown, which is no success.
      if (got < 0) return std::unexpected(base::Errno(name + ": wait", errno));
      exited = got == pid;
    }
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

}  // namespace sys
