// The installer's view of the operating system: the service manager that keeps the
// daemon running, the system group, and the application bundle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "sys/paths.h"
#include "sys/runner.h"

namespace cmd {

inline constexpr char kGroup[] = "_tolvovpn";
inline constexpr char kLabel[] = "org.tolvo.helper";

// Keeps the installed daemon running.
class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  // Writes the job description (mode 0644, root-owned).
  virtual base::Result<void> WriteJob() = 0;
  // Stops a running job and waits until it is gone, then starts the installed one.
  virtual base::Result<void> Start() = 0;
  // Stops the job and waits until it is gone; failures are ignored.
  virtual void Stop() = 0;
  // Removes the job description; failures are ignored.
  virtual void RemoveJob() = 0;
};

// The system group under which the daemon's own traffic passes the packet filter.
class Groups {
 public:
  virtual ~Groups() = default;
  virtual base::Result<std::int64_t> GidOf(const std::string& name) = 0;
  // Creates the group with the first free id from 470 to 499 unless it exists.
  virtual base::Result<void> Ensure() = 0;
  virtual void Delete() = 0;
};

// Reads the main executable's name from an application bundle.
class Bundles {
 public:
  virtual ~Bundles() = default;
  virtual base::Result<std::string> ExecutableName(const std::filesystem::path& bundle) = 0;
};

using Sleep = std::function<void(std::chrono::milliseconds)>;

// macOS: launchd, directory services, and the bundle read through "defaults".
std::unique_ptr<ServiceManager> NewLaunchd(sys::Runner& runner, const sys::Paths& paths,
                                           Sleep sleep);
std::unique_ptr<Groups> NewDsclGroups(sys::Runner& runner);
std::unique_ptr<Bundles> NewDefaultsBundles(sys::Runner& runner);

// Linux: a systemd unit when systemd runs (else a clear refusal), the group
// database in /etc/group with groupadd/groupdel, and our own Info.plist reader.
std::unique_ptr<ServiceManager> NewSystemd(sys::Runner& runner, const sys::Paths& paths);
std::unique_ptr<Groups> NewEtcGroups(sys::Runner& runner, const sys::Paths& paths);
std::unique_ptr<Bundles> NewPlistBundles();

// The unit file the Linux service manager installs, byte for byte.
std::string SystemdUnit(const sys::Paths& paths);

}  // namespace cmd
