// A long-running child process under supervision: started from an argument vector, its output
// passed on line by line, its end noticed, and stopped on request.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "sys/conn.h"

namespace sys {

struct ChildSpec {
  // A path to the executable; there is no search of PATH.
  std::string program;
  // The arguments after the program's own name.
  std::vector<std::string> args;
  // The child's whole environment, "NAME=value" each; nothing of the daemon's is passed on.
  std::vector<std::string> env;
  // The group the child runs under, also as its only supplementary group; none: the daemon's.
  std::optional<gid_t> gid;
};

// The child starts in a process group of its own with default signal handling, an empty signal
// mask, standard input from /dev/null and no descriptor of the daemon's beyond 0, 1 and 2. It
// is killed when the daemon ends, however the daemon ends, so none outlives it.
class Child {
 public:
  // Called on the child's supervising thread, which Stop joins: neither may take a lock that
  // a caller of Stop holds.
  using Output = std::function<void(std::string_view line)>;
  using Exited = std::function<void(const std::string& how)>;

  // Lines longer than this are passed on in pieces.
  static constexpr std::size_t kMaxLine = 4096;

  // Starts the program. `output` gets each line the child writes to its standard output or
  // error; `exited` is called once, when the child has ended, with How(). Fails when the
  // program cannot be executed, with the system's reason.
  static base::Result<std::unique_ptr<Child>> Spawn(const ChildSpec& spec, Output output = {},
                                                    Exited exited = {});

  // Stops the child (a short grace) when it still runs.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] pid_t Pid() const { return pid_; }
  [[nodiscard]] bool Running() const;
  // "exited with status 1" or "killed by signal 9"; empty while the child runs.
  [[nodiscard]] std::string How() const;
  // Waits up to `limit` for the child to end; true when it has.
  bool Wait(std::chrono::milliseconds limit) const;
  // Sends `sig` while the child has not been reaped (never to a process that took its id
  // later); false when it could not be sent.
  bool Signal(int sig) const;
  // Asks the child to end (SIGTERM), kills it (SIGKILL) when it has not within `grace`, and
  // returns once it has been reaped and its last output passed on. Later calls return at once.
  void Stop(std::chrono::milliseconds grace);

 private:
  Child(Fd out, Output output, Exited exited);
  // On the supervising thread: starts the program and sets pid_ and pidfd_, before Spawn
  // returns and before Supervise reads them.
  base::Result<void> Fork(const char* program, char* const* argv, char* const* envp, int null_fd,
                          Fd& out_write, const gid_t* gid);
  void Supervise();

  pid_t pid_ = -1;
  Fd pidfd_;
  Fd out_;  // the read end of the child's standard output and error; the supervisor's alone
  Output output_;
  Exited exited_;

  mutable std::mutex mu_;  // guards how_
  mutable std::condition_variable ended_;
  std::string how_;

  std::mutex stop_mu_;  // serialises Stop
  std::thread supervisor_;
};

}  // namespace sys
