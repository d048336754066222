#include "sys/child.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <system_error>

namespace sys {
namespace {

std::string Errno(const std::string& what, int err) { return what + ": " + std::strerror(err); }

std::string Describe(int wstatus) {
  if (WIFEXITED(wstatus)) return "exited with status " + std::to_string(WEXITSTATUS(wstatus));
  if (WIFSIGNALED(wstatus)) return "killed by signal " + std::to_string(WTERMSIG(wstatus));
  return "ended";
}

// Pointers into strings that outlive the fork; the child may not allocate.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

[[noreturn]] void ReportAndExit(int report, int err) {
  [[maybe_unused]] const ssize_t n = ::write(report, &err, sizeof(err));
  ::_exit(127);
}

// Runs in the child between fork and exec: system calls only, nothing that allocates or locks.
// An error number goes back through `report` (closed by a successful exec).
[[noreturn]] void BecomeChild(const char* program, char* const* argv, char* const* envp,
                              int null_fd, int out_fd, int report, const gid_t* gid, pid_t parent) {
  ::setpgid(0, 0);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::dup2(null_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(out_fd, 2) < 0)
    ReportAndExit(report, errno);
  if (gid != nullptr) {
    // Raw calls: they change this thread alone, which is all the child has.
    if (::syscall(SYS_setgroups, 1, gid) != 0) ReportAndExit(report, errno);
    if (::syscall(SYS_setgid, *gid) != 0) ReportAndExit(report, errno);
  }
  // The child ends with the daemon, however the daemon ends. Set after the group change,
  // which clears it; the signal comes when the forking thread ends, which is why the
  // supervising thread forks. A daemon already gone is noticed here instead.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) ReportAndExit(report, errno);
  if (::getppid() != parent) ::_exit(127);
  // Whatever another part of the daemon opened without close-on-exec stays behind too.
  ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execve(program, argv, envp);
  ReportAndExit(report, errno);
}

}  // namespace

base::Result<std::unique_ptr<Child>> Child::Spawn(const ChildSpec& spec, Output output,
                                                  Exited exited) {
  if (spec.program.empty()) return base::Fail("spawn: no program");
  std::vector<std::string> args{spec.program};
  args.insert(args.end(), spec.args.begin(), spec.args.end());
  const auto argv = Pointers(args);
  const auto envp = Pointers(spec.env);

  Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null.Valid()) return base::Fail(Errno("/dev/null", errno));
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return base::Fail(Errno("pipe", errno));
  Fd out_read(fds[0]), out_write(fds[1]);

  std::unique_ptr<Child> child(
      new Child(std::move(out_read), std::move(output), std::move(exited)));
  // The supervising thread forks: the child's death signal is tied to the thread that made
  // it, and this one lives exactly as long as the child is not reaped. The promise lives in
  // the thread; what the fork reads from this frame is used only before it is kept.
  std::promise<base::Result<void>> started;
  auto result = started.get_future();
  try {
    child->supervisor_ = std::thread([&, c = child.get(), started = std::move(started)]() mutable {
      auto forked = c->Fork(spec.program.c_str(), argv.data(), envp.data(), null.Get(), out_write,
                            spec.gid ? &*spec.gid : nullptr);
      const bool ok = forked.has_value();
      started.set_value(std::move(forked));
      if (ok) c->Supervise();
    });
  } catch (const std::system_error& e) {
    return base::Fail(std::string("spawn: ") + e.what());
  }
  if (auto forked = result.get(); !forked) {
    child->supervisor_.join();
    return std::unexpected(forked.error());
  }
  return child;
}

base::Result<void> Child::Fork(const char* program, char* const* argv, char* const* envp,
                               int null_fd, Fd& out_write, const gid_t* gid) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return base::Fail(Errno("pipe", errno));
  Fd report_read(fds[0]), report_write(fds[1]);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return base::Fail(Errno("fork", errno));
  if (pid == 0) {
    BecomeChild(program, argv, envp, null_fd, out_write.Get(), report_write.Get(), gid, parent);
  }
  out_write.Reset();
  report_write.Reset();

  // The exec closes the report pipe; an error number on it means the exec did not happen.
  int err = 0;
  ssize_t n;
  while ((n = ::read(report_read.Get(), &err, sizeof(err))) < 0 && errno == EINTR) {
  }
  if (n == sizeof(err)) {
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    return base::Fail(Errno(program, err));
  }

  // Until it is reaped, the id names our child and nobody else's; the descriptor keeps it so.
  Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!pidfd.Valid()) {
    const int e = errno;
    ::kill(pid, SIGKILL);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    return base::Fail(Errno("pidfd_open", e));
  }
  pid_ = pid;
  pidfd_ = std::move(pidfd);
  return {};
}

Child::Child(Fd out, Output output, Exited exited)
    : out_(std::move(out)), output_(std::move(output)), exited_(std::move(exited)) {}

Child::~Child() { Stop(std::chrono::seconds(2)); }

bool Child::Running() const {
  std::lock_guard lock(mu_);
  return how_.empty();
}

std::string Child::How() const {
  std::lock_guard lock(mu_);
  return how_;
}

bool Child::Wait(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mu_);
  return ended_.wait_for(lock, limit, [&] { return !how_.empty(); });
}

bool Child::Signal(int sig) const {
  return ::syscall(SYS_pidfd_send_signal, pidfd_.Get(), sig, nullptr, 0) == 0;
}

void Child::Stop(std::chrono::milliseconds grace) {
  std::lock_guard stopping(stop_mu_);
  if (!supervisor_.joinable()) return;
  if (Running()) {
    Signal(SIGTERM);
    if (!Wait(grace)) {
      Signal(SIGKILL);
      std::unique_lock lock(mu_);
      ended_.wait(lock, [&] { return !how_.empty(); });
    }
  }
  supervisor_.join();
}

void Child::Supervise() {
  std::string line;
  const auto pass = [&](std::string_view text) {
    if (output_) output_(text);
  };
  // Splits what was read into lines; a line that grows too long goes out in pieces.
  const auto take = [&](std::string_view chunk) {
    for (char c : chunk) {
      if (c == '\n') {
        pass(line);
        line.clear();
        continue;
      }
      line.push_back(c);
      if (line.size() >= kMaxLine) {
        pass(line);
        line.clear();
      }
    }
  };
  std::array<char, 4096> buf;
  // Reads what the pipe holds; false at its end (or on an error).
  const auto read_some = [&]() {
    for (;;) {
      const ssize_t n = ::read(out_.Get(), buf.data(), buf.size());
      if (n > 0) {
        take(std::string_view(buf.data(), static_cast<std::size_t>(n)));
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  };

  bool open = true;
  for (;;) {
    std::array<pollfd, 2> p{{{pidfd_.Get(), POLLIN, 0}, {out_.Get(), POLLIN, 0}}};
    if (::poll(p.data(), open ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;  // cannot happen with valid descriptors; the wait below still reaps
    }
    if (open && p[1].revents != 0) open = read_some();
    if (p[0].revents != 0) break;
  }

  int wstatus = 0;
  while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // What the child wrote before it ended. A process it left behind may hold the pipe open, so
  // this reads only what is there now.
  if (open) {
    ::fcntl(out_.Get(), F_SETFL, ::fcntl(out_.Get(), F_GETFL) | O_NONBLOCK);
    while (read_some()) {
      pollfd q{out_.Get(), POLLIN, 0};
      if (::poll(&q, 1, 0) != 1) break;
    }
  }
  if (!line.empty()) pass(line);

  const std::string how = Describe(wstatus);
  {
    std::lock_guard lock(mu_);
    how_ = how;
  }
  ended_.notify_all();
  if (exited_) exited_(how);
}

}  // namespace sys
