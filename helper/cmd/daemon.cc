/*
 * Takes the daemon from start-up to exit status. DaemonVerb reads the allowed app from its file
 * and RunVerb works it out from an argument; both end in Serve. Serve joins the group, purges,
 * builds a Running piece by piece and answers requests on a second thread while the calling thread
 * waits for a signal. Shutdown then runs backwards under a time limit, and objects that may still
 * be in use are parked with Abandon instead of being destroyed.
 */
#include "cmd/daemon.h"

#include <fmt/format.h>
#include <condition_variable>
#include <future>
#include <thread>

#include "cmd/handler.h"
#include "cmd/install.h"
#include "cmd/note.h"
#include "macsock/listener.h"
#include "macsock/peer.h"
#include "macsock/server.h"
#include "macsock/vault.h"

namespace cmd {
namespace {

int Fail(DaemonEnv& env, const std::string& text) {
  env.log(text);
  return 1;
}

// Development mode: the engine's counters every period while anything flows.
class CounterLog {
 public:
  // The thread keeps references to `env` and `core`, so both must outlive this object; its
  // destructor requests a stop and joins.
  CounterLog(DaemonEnv& env, tunnel::Core& core)
      : thread_([&env, &core](std::stop_token stop) {
          std::mutex mu;
          std::condition_variable_any cv;
          for (;;) {
            {
              std::unique_lock lock(mu);
              // The predicate is constantly false, so wait_for answers false for an elapsed period
              // and for a stop alike; stop_requested tells them apart. The token cuts the wait
              // short, so destruction need not sit out the period.
              if (cv.wait_for(lock, stop, env.counter_period, [] { return false; }) ||
                  stop.stop_requested()) {
                return;
              }
            }
            const auto c = core.Stats();
            // All three at 0 logs nothing; a handshake above 0 is enough for a line even with no
            // traffic.
            if (c.up + c.down <= 0 && c.handshake <= 0) continue;
            env.log(fmt::format("[dev] up={} down={} handshake={} adapter={}", c.up, c.down,
                                c.handshake, core.Adapter()));
          }
        }) {}

 private:
  std::jthread thread_;
};

}  // namespace

int DaemonVerb(DaemonEnv& env) {
  // Before anything can fail: a daemon that cannot start leaves no filter or route behind.
  if (env.is_root()) env.purge();
  auto allowed = macsock::ReadConf(env.paths);
  if (!allowed) return Fail(env, allowed.error().text);
  return Serve(env, *allowed);
}

int RunVerb(DaemonEnv& env, Bundles& bundles, const std::string& app) {
  // Set before Serve, which copies it into the session's log function.
  env.run_mode = true;
  auto allowed = AllowedOf(app, bundles, env.identity);
  if (!allowed) return Fail(env, allowed.error().text);
  if (auto r = env.groups.Ensure(); !r) return Fail(env, r.error().text);
  return Serve(env, *allowed);
}

namespace {

// Everything a serving daemon holds, in the order it is built.
struct Running {
  // Members are destroyed bottom up: the server before the listener, handler and vault it was
  // given, the handler before its session and note, the session before the core. Keep that order
  // when adding one.
  std::unique_ptr<macsock::Listener> listener;
  std::unique_ptr<tunnel::Core> core;
  std::unique_ptr<tunnel::Session> session;
  std::unique_ptr<BlockNote> note;
  std::unique_ptr<DaemonHandler> handler;
  std::unique_ptr<macsock::Vault> vault;
  std::unique_ptr<macsock::Server> server;
};

// A shutdown that overran its limit, or a connection task still running, may still use
// these: they are kept, reachable, until the process ends a moment later.
void Abandon(std::shared_ptr<Running> running) {
  static std::mutex mu;
  static std::vector<std::shared_ptr<Running>> kept;
  std::lock_guard lock(mu);
  kept.push_back(std::move(running));
}

}  // namespace

int Serve(DaemonEnv& env, const macsock::Allowed& allowed) {
  if (!env.is_root()) return Fail(env, "must run as root");
  auto gid = env.groups.GidOf(kGroup);
  if (!gid) return Fail(env, fmt::format("group {}: {}", kGroup, gid.error().text));
  if (auto r = env.join_group(*gid); !r) return Fail(env, r.error().text);
  // For "run" this is the first purge; "daemon" has already done one before reading its file.
  env.purge();
  auto listener = macsock::Listen(env.paths);
  if (!listener) return Fail(env, listener.error().text);

  auto run = std::make_shared<Running>();
  run->listener = std::move(*listener);
  macsock::Identity& identity = env.identity;
  // Copied into the callback, since a core kept by Abandon can outlive the caller's `allowed`.
  const std::string exe = allowed.exe;
  run->core = env.make_core(*gid, [&identity, exe](std::uint32_t pid, const std::string& uid) {
    return macsock::Alive(identity, pid, uid, exe);
  });

  tunnel::Settings settings;
  const bool run_mode = env.run_mode;
  settings.log = [&env, run_mode](const std::string& event, const base::Error* error) {
    // The installed daemon logs events only; error details only under "run".
    env.log(run_mode && error ? event + ": " + error->text : event);
  };
  settings.abort = [&env] {
    env.log("a start or a stop hangs");
    env.abort();
  };
  run->session =
      std::make_unique<tunnel::Session>(*run->core, env.build, env.make_road(), settings);
  run->note = std::make_unique<BlockNote>(env.paths.BlockNote());
  run->handler = std::make_unique<DaemonHandler>(*run->session, *run->note);
  run->vault = std::make_unique<macsock::Vault>(env.paths.VaultDir());
  run->vault->RemoveLeftovers();

  std::unique_ptr<CounterLog> counters;
  if (env.development) counters = std::make_unique<CounterLog>(env, *run->core);

  // Handed over before the serving thread starts, so the first request meets a session that
  // already knows the earlier block's owner.
  if (auto entry = BlockNote::Read(env.paths.BlockNote())) {
    run->session->Blocked(entry->uid, entry->pid);
  }

  macsock::ServerOptions options;
  options.allowed = allowed;
  options.development = env.development;
  options.build = env.build;
  options.log = env.log;
  run->server = std::make_unique<macsock::Server>(*run->listener, *run->handler, *run->vault,
                                                  identity, options);
  std::thread serving([run] { run->server->Serve(); });
  env.log("listening " + env.build);

  env.wait_signal();
  // The join below counts on the closed listener to make Serve return.
  run->listener->Close();
  serving.join();
  // Ends the counter thread while the core it reads is still open.
  counters.reset();

  // Shared with the shutdown thread, which may set it after this function has returned.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread shutdown([run, done] {
    run->session->Close();
    run->core->Close();
    done->set_value();
  });
  // On overrun (15 seconds by default) the purge is done from here, and the thread is detached
  // because joining it would wait on the same hang. The status is still 0.
  if (finished.wait_for(env.shutdown_limit) != std::future_status::ready) {
    env.purge();
    shutdown.detach();
    Abandon(run);
    return 0;
  }
  shutdown.join();
  if (!run->server->WaitIdle(std::chrono::seconds(1))) Abandon(run);
  return 0;
}

}  // namespace cmd
