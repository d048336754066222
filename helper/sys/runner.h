// Child processes: run a program by argument vector (never a shell) and collect what it said.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace sys {

struct Command {
  // A path to the executable; there is no search of PATH, so the daemon names what it runs.
  std::string program;
  // The arguments after the program's own name.
  std::vector<std::string> args;
  // Written to standard input, which is then closed; absent means /dev/null.
  std::optional<std::string> input;
  // The child (and its process group) is killed when it runs longer.
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  // Per stream; a child that writes more is killed and the run fails.
  std::size_t maxOutput = std::size_t{16} << 20;

  bool operator==(const Command&) const = default;
};

struct Output {
  int status = 0;  // exit status; 0 when a signal ended the child
  int signal = 0;  // the signal that ended the child, or 0
  std::string out;
  std::string err;

  [[nodiscard]] bool Ok() const { return status == 0 && signal == 0; }
  // Standard output followed by standard error, for callers that search both.
  [[nodiscard]] std::string Combined() const { return out + err; }
};

class Runner {
 public:
  virtual ~Runner() = default;
  // Fails only when the child could not be started, overran its time or its output cap;
  // a non-zero exit is an Output the caller judges.
  virtual base::Result<Output> Run(const Command& command) = 0;
};

// Runs real processes. Safe to use from several threads at once.
class ProcessRunner final : public Runner {
 public:
  base::Result<Output> Run(const Command& command) override;
};

// "<program> <args...>" for logs and messages; arguments are not quoted.
std::string Describe(const Command& command);

}  // namespace sys
