// The daemon's life: start-up in its fixed order, serving, and the orderly shutdown.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cmd/system.h"
#include "macsock/conf.h"
#include "macsock/identity.h"
#include "sys/paths.h"
#include "tunnel/core.h"
#include "tunnel/session.h"

namespace cmd {

struct DaemonEnv {
  sys::Paths paths;
  std::string build;
  std::function<bool()> is_root;
  // Removes leftovers of an earlier run: packet-filter rules, DNS entries, our routes.
  std::function<void()> purge;
  Groups& groups;
  // Makes the group the process's group and its only supplementary group.
  std::function<base::Result<void>(std::int64_t gid)> join_group;
  macsock::Identity& identity;
  std::function<std::unique_ptr<tunnel::Core>(
      std::int64_t gid, std::function<bool(std::uint32_t, const std::string&)> is_app)>
      make_core;
  std::function<std::unique_ptr<tunnel::Road>()> make_road;
  // One line on standard error (no date or time prefix).
  std::function<void(const std::string&)> log;
  // Returns at the first SIGTERM or SIGINT.
  std::function<void()> wait_signal;
  // Ends the process at once with status 1 (a start or a stop hangs).
  std::function<void()> abort;
  std::chrono::milliseconds shutdown_limit = std::chrono::seconds(15);
  std::chrono::milliseconds counter_period = std::chrono::seconds(3);
  bool run_mode = false;  // the verb "run": error details are logged
  bool development = false;
};

// The verb "daemon": purge (as root), read app.json, then serve. Answers the exit status.
int DaemonVerb(DaemonEnv& env);
// The verb "run" once its flags are parsed: the allowed app from the flag, the group, serve.
int RunVerb(DaemonEnv& env, Bundles& bundles, const std::string& app);
// Serves until a signal and shuts down; answers the exit status.
int Serve(DaemonEnv& env, const macsock::Allowed& allowed);

}  // namespace cmd
