/*
 * Connects the verbs to the real operating system. SystemActions creates one System and shares it
 * among the four actions; System::Install and DaemonEnvOf wrap it in environments whose functions
 * and references point back into it, so it must outlive them. The serving verbs block the stop
 * signals before any work, and wait_signal later collects them with sigwait. When Serve asks for a
 * core, make_core builds a SystemCore on top of its own CorePieces.
 */
#include "cmd/platform.h"

#include <grp.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/timers.h"
#include "cmd/daemon.h"
#include "cmd/install.h"
#include "cmd/system.h"
#include "maccore/core.h"
#include "maccore/file_store.h"
#include "maccore/hardware_ports.h"
#include "maccore/purge.h"
#include "macsock/identity_linux.h"
#include "sys/netlink.h"
#include "sys/paths.h"
#include "sys/runner.h"
#include "tolvo_build.h"
#include "tolvocore/engines.h"
#include "tunnel/road.h"

namespace cmd {
namespace {

// What the real tunnel core owns; built before the core that refers to it.
struct CorePieces {
  CorePieces(sys::Runner& runner, const sys::Paths& paths)
      : filter(maccore::NewPacketFilter(runner, /*in_process=*/true)),
        store(paths.DynamicStore()),
        dns(store),
        routes(netlink, timers) {}
  // Members are built in the order declared, whatever the initialiser list says: `dns` needs
  // `store`, and `routes` needs `netlink` and `timers`, so those stay above their users.
  std::unique_ptr<maccore::PacketFilter> filter;
  maccore::FileStore store;
  maccore::Dns dns;
  sys::Netlink netlink;
  base::ThreadTimers timers;
  maccore::Routes routes;
};

// The pieces are a base class, not members, because bases are built before members and in the
// order listed. Swapping the two bases would hand maccore::Core references to objects that do not
// exist yet.
class SystemCore final : private CorePieces, public maccore::Core {
 public:
  SystemCore(sys::Runner& runner, const sys::Paths& paths, std::uint32_t gid,
             std::function<bool(std::uint32_t, const std::string&)> is_app,
             std::function<bool(const std::string&)> wireless)
      : CorePieces(runner, paths),
        maccore::Core(maccore::CoreParts{.gid = gid,
                                         .is_app = std::move(is_app),
                                         .filter = *filter,
                                         .dns = dns,
                                         .routes = routes,
                                         .table = netlink,
                                         .engines = tolvocore::Process(),
                                         .wireless = std::move(wireless)}) {}
};

// SIGTERM and SIGINT are taken by sigwait, so every thread must have them blocked.
sigset_t StopSignals() {
  // The same set goes to pthread_sigmask and to sigwait, so a signal added here is both blocked
  // and waited for.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

struct System {
  // The initialisers further down take `paths`, `runner` and, on macOS, `sleep`; these must stay
  // declared before them.
  sys::Paths paths;
  sys::ProcessRunner runner;
  sys::Netlink netlink;
  macsock::SystemIdentity identity;
  Sleep sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
#ifdef __APPLE__
  std::unique_ptr<ServiceManager> services = NewLaunchd(runner, paths, sleep);
  std::unique_ptr<Groups> groups = NewDsclGroups(runner);
  std::unique_ptr<Bundles> bundles = NewDefaultsBundles(runner);
  // The one cache of hardware ports for the process.
  maccore::HardwarePorts ports{runner};
  std::function<bool(const std::string&)> Wireless() {
    // Holds `this`, so the returned function must not be used after the System is gone.
    return [this](const std::string& device) { return ports.Wireless(device); };
  }
#else
  std::unique_ptr<ServiceManager> services = NewSystemd(runner, paths);
  std::unique_ptr<Groups> groups = NewEtcGroups(runner, paths);
  std::unique_ptr<Bundles> bundles = NewPlistBundles();
  // None: the core reads /sys/class/net.
  std::function<bool(const std::string&)> Wireless() { return {}; }
#endif

  InstallEnv Install() {
    // Services, groups, bundles and identity go in as references and purge captures `this`: the
    // result is a view of this System, not a copy.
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

DaemonEnv DaemonEnvOf(System& system, bool development) {
  return DaemonEnv{
      .paths = system.paths,
      .build = tolvo::kHelperBuild,
      .is_root = [] { return ::geteuid() == 0; },
      .purge = [&system] { maccore::Purge(system.runner, system.paths, system.netlink); },
      .groups = *system.groups,
      .join_group = [](std::int64_t gid) -> base::Result<void> {
        const gid_t g = static_cast<gid_t>(gid);
        // A failure here ends Serve before anything is built. The engines are told the group after
        // the process itself has switched to it.
        if (::setgid(g) != 0) return std::unexpected(base::Errno("setgid"));
        (void)::setgroups(1, &g);
        tolvocore::Process().SetGroup(g);
        return {};
      },
      .identity = system.identity,
      .make_core = [&system](std::int64_t gid,
                             std::function<bool(std::uint32_t, const std::string&)> is_app)
          -> std::unique_ptr<tunnel::Core> {
        // Each call makes a new core with its own netlink, timers and routes; just the runner and,
        // on macOS, the hardware port cache are the System's.
        return std::make_unique<SystemCore>(system.runner, system.paths,
                                            static_cast<std::uint32_t>(gid), std::move(is_app),
                                            system.Wireless());
      },
      .make_road = [] { return std::make_unique<tunnel::SessionRoad>(); },
      .log = [](const std::string& line) { std::cerr << line << std::endl; },
      .wait_signal =
          [] {
            const sigset_t set = StopSignals();
            int sig = 0;
            // The signals are blocked, so one that arrives during start-up stays pending and ends
            // this wait as soon as it begins. An error from sigwait is retried, and which signal
            // came makes no difference.
            while (sigwait(&set, &sig) != 0) {
            }
          },
      .abort = [] { std::_Exit(1); },
      .development = development,
  };
}

}  // namespace

Actions SystemActions() {
  // Each action holds a share, so the System lives as long as any of them does.
  auto system = std::make_shared<System>();
  Actions a;
  a.daemon = [system] {
    const sigset_t set = StopSignals();
    // Threads inherit the mask of the thread that starts them, so this comes before DaemonVerb
    // starts any. A thread with SIGTERM unblocked could receive it, and the default action would
    // end the process without the orderly shutdown.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    DaemonEnv env = DaemonEnvOf(*system, false);
    return DaemonVerb(env);
  };
  a.run = [system](const std::string& app, bool development) {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Switched on before the environment and core are made, so the engines are verbose from the
    // start.
    if (development) tolvocore::Process().SetVerbose(true);
    DaemonEnv env = DaemonEnvOf(*system, development);
    return RunVerb(env, *system->bundles, app);
  };
  a.install = [system](const std::string& app) { return Install(app, system->Install()); };
  a.uninstall = [system] { return Uninstall(system->Install()); };
  return a;
}

}  // namespace cmd
