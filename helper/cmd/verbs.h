// The daemon's command line: verb dispatch, flag sets and the "call" verb.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.h"

namespace cmd {

inline constexpr char kUsage[] =
    "usage: tolvo-helper install -app <app> | uninstall | daemon | run -app <app> | call <op> "
    "[file]";
inline constexpr char kCallUsage[] = "usage: call state | stop | open | start <file>";

// What the verbs that act on the system do; the program wires the real ones, tests fakes.
struct Actions {
  std::function<base::Result<void>(const std::string& app)> install;
  std::function<base::Result<void>()> uninstall;
  // These two serve until a signal and answer the exit status.
  std::function<int()> daemon;
  std::function<int(const std::string& app, bool development)> run;
};

struct Env {
  std::filesystem::path socket;  // the control socket "call" talks to
  std::ostream& out;
  std::ostream& err;
  Actions actions;
};

// Runs the verb in args (without the program name); answers the exit status.
int Main(const std::vector<std::string>& args, const Env& env);

// The "call" verb: args are what follows "call".
int Call(const std::vector<std::string>& args, const Env& env);

}  // namespace cmd
