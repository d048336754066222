#include "cmd/platform.h"

#include <unistd.h>
#include <thread>

#include "cmd/install.h"
#include "cmd/system.h"
#include "maccore/purge.h"
#include "macsock/identity_linux.h"
#include "sys/netlink.h"
#include "sys/paths.h"
#include "sys/runner.h"

namespace cmd {
namespace {

struct System {
  sys::Paths paths;
  sys::ProcessRunner runner;
  sys::Netlink netlink;
  macsock::SystemIdentity identity;
  Sleep sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
#ifdef __APPLE__
  std::unique_ptr<ServiceManager> services = NewLaunchd(runner, paths, sleep);
  std::unique_ptr<Groups> groups = NewDsclGroups(runner);
  std::unique_ptr<Bundles> bundles = NewDefaultsBundles(runner);
#else
  std::unique_ptr<ServiceManager> services = NewSystemd(runner, paths);
  std::unique_ptr<Groups> groups = NewEtcGroups(runner, paths);
  std::unique_ptr<Bundles> bundles = NewPlistBundles();
#endif

  InstallEnv Install() {
    return {paths,
            *services,
            *groups,
            *bundles,
            identity,
            [] { return ::geteuid() == 0; },
            []() -> base::Result<std::filesystem::path> {
              std::error_code ec;
              auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
              if (ec) return base::Fail("cannot find executable path");
              return self;
            },
            [this] { maccore::Purge(runner, paths, netlink); },
            sleep};
  }
};

}  // namespace

Actions SystemActions() {
  auto system = std::make_shared<System>();
  Actions a;
  a.install = [system](const std::string& app) { return Install(app, system->Install()); };
  a.uninstall = [system] { return Uninstall(system->Install()); };
  return a;
}

}  // namespace cmd
