// Installing the daemon for one application, and removing it again.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "cmd/system.h"
#include "macsock/conf.h"
#include "macsock/identity.h"
#include "sys/paths.h"

namespace cmd {

struct InstallEnv {
  sys::Paths paths;
  ServiceManager& services;
  Groups& groups;
  Bundles& bundles;
  macsock::Identity& identity;
  std::function<bool()> is_root;
  // The running executable: the daemon inside the application's bundle.
  std::function<base::Result<std::filesystem::path>()> self;
  // Removes the packet-filter rules, DNS entries and routes the daemon left.
  std::function<void()> purge;
  Sleep sleep;
};

// The executable that may call, and its code hash, from a bundle or an executable path.
base::Result<macsock::Allowed> AllowedOf(const std::string& app, Bundles& bundles,
                                         macsock::Identity& identity);

// app.json: {"exe":...,"cdhash":...} without white space or a final newline.
std::string AppJSON(const macsock::Allowed& allowed);

base::Result<void> Install(const std::string& app, const InstallEnv& env);
// (Re)starts the installed job and waits until the control socket accepts a connection.
base::Result<void> StartService(const InstallEnv& env);
base::Result<void> Uninstall(const InstallEnv& env);

// Copies a file beside the destination with ".new", owner root, `mode`, then renames.
base::Result<void> CopyFile(const std::filesystem::path& source,
                            const std::filesystem::path& destination, mode_t mode);

}  // namespace cmd
