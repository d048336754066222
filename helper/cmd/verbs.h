// The daemon's command line: verb dispatch, flag sets and the "call" verb.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace cmd {

inline constexpr char kUsage[] =
    "usage: tolvo-helper install -app <app> | uninstall | daemon | run -app <app> | call <op> "
    "[file]";
inline constexpr char kCallUsage[] = "usage: call state | stop | open | start <file>";

struct Env {
  std::filesystem::path socket;  // the control socket "call" talks to
  std::ostream& out;
  std::ostream& err;
};

// Runs the verb in args (without the program name); answers the exit status.
int Main(const std::vector<std::string>& args, const Env& env);

// The "call" verb: args are what follows "call".
int Call(const std::vector<std::string>& args, const Env& env);

}  // namespace cmd
