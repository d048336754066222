// The daemon's one tunnel session: requests, ownership, state replies and the batch.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "base/context.h"
#include "base/error.h"
#include "base/time.h"
#include "hosts/request.h"
#include "ipc/records.h"
#include "proto/connect.h"
#include "proto/netkind.h"
#include "tunnel/core.h"
#include "tunnel/mailbox.h"
#include "tunnel/steps.h"

namespace tunnel {

class Session;
class Watcher;
struct Watch;

// What a session does between its start and its end: the first connection, the
// watch over the running tunnel, and the on-demand retry. Each answers a stop
// code (empty: none) and must return promptly once the context ends.
class Road {
 public:
  virtual ~Road() = default;
  virtual std::string First(Session& s, const base::Context& ctx) = 0;
  virtual std::string Monitor(Session& s, const base::Context& ctx) = 0;
  // Tries to bring the tunnel back after "SERVER_UNREACHABLE": (back up, code).
  virtual std::pair<bool, std::string> Retry(Session& s, const base::Context& ctx) = 0;
};

// The account's entitlement as the daemon reads it.
struct Entitlement {
  std::string code;        // the service's error code; empty when it answered well
  bool unreached = false;  // no host answered
  bool serving = false;    // the plan serves traffic now
  bool stealth_exhausted = false;
  bool throttled = false;  // normal traffic is slowed under the fair-use rule
};

// A connect answer: the record, or the service's error code (empty: no answer).
struct Fetched {
  std::shared_ptr<const proto::ConnectResult> record;
  std::string code;
};

// When the owning application was last seen, and by which process.
struct Seen {
  base::Time at;
  std::uint32_t pid = 0;
  std::string owner;
};

// A transition of the current network's entry, made for the time it is applied at.
using KindStep = std::function<proto::KindChange(const base::Time& now)>;

// Until when a network without an entry counts as stealth; zero: never.
base::Time StealthUntil(const ipc::Start& start);

// Whether the current network's entry in the start's list is normal and pinned at `now`.
bool PinnedNormal(const ipc::Start& start, Core& core, const base::Time& now);

struct Settings {
  std::chrono::nanoseconds tick = std::chrono::seconds(10);
  std::int64_t scale = 1;
  std::chrono::nanoseconds lease = std::chrono::seconds(60);
  std::chrono::nanoseconds patience = std::chrono::seconds(20);
  // How long one reading of the engine's counters serves state replies; zero: not at all.
  std::chrono::nanoseconds fresh_counters = std::chrono::seconds(1);
  std::function<base::Time()> now = [] { return base::Time::Now(); };
  // Waits `d` (already divided by `scale`) or until `ctx` ends; true when the whole wait
  // passed. Tests replace it together with `now` by a clock of their own.
  std::function<bool(const base::Context& ctx, std::chrono::nanoseconds d)> sleep =
      [](const base::Context& ctx, std::chrono::nanoseconds d) { return !ctx.Sleep(d); };
  // Event log; the error is given when there is one.
  std::function<void(const std::string& event, const base::Error* error)> log;
  // Called when a session does not end within `patience`; the daemon exits there.
  std::function<void()> abort;
};

// Who the block note should name, from the owner's own state.
struct NoteState {
  bool wanted = false;
  std::string uid;
  std::uint32_t pid = 0;
  bool operator==(const NoteState&) const = default;
};

class Session {
 public:
  Session(Core& core, std::string build, std::unique_ptr<Road> road, Settings settings = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The entry for every op but "vault": uid is the caller's user id in decimal.
  ipc::State Handle(const std::string& uid, std::uint32_t pid, const ipc::Request& request);
  // Daemon shutdown: no session may begin, the running one ends, the block is lifted.
  void Close();
  // Re-arms a block recorded before the daemon restarted.
  void Blocked(const std::string& uid, std::uint32_t pid);
  NoteState Note();

  [[nodiscard]] const std::string& RunID() const { return run_; }
  [[nodiscard]] const Settings& Config() const { return settings_; }
  Core& core() { return core_; }

  // ---- used by the road while a session runs ----
  std::pair<std::shared_ptr<const ipc::Start>, std::shared_ptr<const proto::ConnectResult>>
  config();
  void set(const std::string& status);
  void tell(const std::string& notice);
  void add(const std::function<void(ipc::Batch&)>& change);
  void report(const proto::ConnectResult& record, const std::string& protocol,
              const std::string& transport, bool success, base::Time at, const std::string& country,
              const std::string& network);
  void use(std::shared_ptr<const proto::ConnectResult> record);
  // Installs the server's host route and, when they apply, the direct routes.
  void routes(const ipc::Start& start, const base::Addr& server);
  Mailbox<bool>& rerun() { return *rerun_; }
  Mailbox<std::string>& tries() { return *tries_; }
  void setProtocol(const std::string& protocol);
  void setAuto(bool on);
  // This session moved the network to another server kind.
  void setChanged();
  [[nodiscard]] bool changed();
  [[nodiscard]] bool trying();
  [[nodiscard]] Seen seen();
  [[nodiscard]] base::Time now() const { return settings_.now(); }
  // Applies the transition to the current network's entry of the per-network list and
  // hands the whole new list to the application in the batch.
  void kinds(const KindStep& step);

  // ---- the daemon's own service calls (no lock is held while they travel) ----
  // One request with the device's credentials, through the tunnel or outside it; none
  // when no host answered. A 2xx or 304 answer makes its host the last good one and
  // sets the last sync from its "Date" header.
  std::optional<hosts::Response> call(const base::Context& ctx, const std::string& method,
                                      const std::string& path, std::chrono::milliseconds timeout,
                                      bool through, const std::string& body = {});
  Entitlement entitlement(const base::Context& ctx, bool through);
  // Fetches a record for the location and kind; every valid record joins the batch's
  // configs, but only `use` makes it current.
  Fetched connect(const base::Context& ctx, const std::string& location_id, const std::string& kind,
                  bool through);

  // ---- the first connection and the on-demand retry ----
  // The first connection, with the automatic choice between normal and stealth servers;
  // empty when the tunnel is up.
  std::string first(const base::Context& ctx);
  // After "SERVER_UNREACHABLE", and only with on-demand: waits and re-runs until the
  // tunnel is back (true) or three counted attempts failed.
  std::pair<bool, std::string> retry(const base::Context& ctx);
  // One re-run of the steps, "reasserting" meanwhile and "connected" when it worked.
  std::string again(const base::Context& ctx);

  // ---- the watch over the running tunnel ----
  // Checks the tunnel once a tick and re-establishes it as the findings demand, until the
  // session ends; answers a stop code, empty when the session is to end without one
  // (stopped or replaced, or the owner's application gone).
  std::string monitor(const base::Context& ctx);
  // Fetches a fresh record for the current location and kind, or for the stealth location
  // when one is given, and makes it current: empty then, else a stop code or kNoAnswer.
  std::string reconnect(const base::Context& ctx, bool through, const std::string& stealth);
  // A stealth session whose allowance is used up moves to the start's normal fallback:
  // empty when the session now holds a normal record.
  std::string cutover(const base::Context& ctx, bool through);
  // Whether the running try of a normal server was started by the session itself.
  [[nodiscard]] bool isAutoTry();

  // ---- the step runner ----
  // Brings the tunnel up from the current connection record, trying its protocol steps in
  // order; empty when a step came up, else kTunnelFailed or kServerUnreachable. `rerun`:
  // every run but a session's first. `pending`: only a try of a normal server, which
  // decides later what becomes of the reports and memory changes of failed steps.
  // `deadline`: only a move back to normal; no step begins after it.
  std::string runOrder(const base::Context& ctx, bool rerun, Pending* pending,
                       std::optional<base::Time> deadline);
  // The running engine is about to be replaced: its counters join the base counters and
  // the protocol is cleared at once, so no reply counts the engine twice or not at all.
  void foldCounters();
  // Applies the change to a copy of the start record's memory, which replaces the record.
  void remember(const MemoryChange& change);
  // Waits `d` divided by the scale; false when `ctx` ended first.
  bool sleep(const base::Context& ctx, std::chrono::nanoseconds d);
  // A fixed duration divided by the scale.
  [[nodiscard]] std::chrono::nanoseconds scaled(std::chrono::nanoseconds d) const;
  // The API host that probes of the tunnel aim at: the first of the start's host order.
  std::string probeHost(const ipc::Start& start) const;

  // Kill-switch operations the road uses.
  void hold();
  void up();

  // The most connection answers a batch collects, and their total size; the newest
  // are kept so that a batch always fits in a reply.
  static constexpr std::size_t kMaxConfigs = 8;
  static constexpr std::size_t kMaxConfigBytes = 512 * 1024;

 private:
  struct Done;

  ipc::State ErrorReply(const std::string& error) const;
  base::Result<void> begin(const std::string& uid, std::uint32_t pid, const ipc::Start& start);
  void end();
  bool update(const std::string& uid, const ipc::Update& u);
  ipc::State state();
  void Wipe();  // drops the previous user's data; mu held
  void Task(std::stop_token stop);
  void stopped(const std::string& code);

  // The engine start for one step; none when the record does not offer the step.
  std::optional<StepStart> step(const proto::Step& s, const ipc::Start& start,
                                const proto::ConnectResult& record);
  // Whether the tunnel started at t0 carries traffic within the step's budget.
  bool waitUp(const base::Context& ctx, const proto::Step& s, bool pinned, const ipc::Start& start,
              base::Time t0, std::optional<base::Time> deadline);
  // Probes `host` until one answers or the limit (session time) passes.
  bool probeUntil(const base::Context& ctx, const std::string& host, base::Time limit);
  // Waits one look of the network watcher, cut short by a re-run request.
  void waitLook(const base::Context& ctx);

  // The monitor's parts: one cycle's health verdict, the entitlement check, a rebuild of
  // the tunnel and the recovery around it, and the move of the network to stealth.
  bool healthy(const base::Context& ctx, Watch& w, Watcher& network, const ipc::Start& start,
               const std::string& protocol);
  std::string checkEntitlement(const base::Context& ctx, Watch& w, Watcher& network, bool calm);
  std::string rebuild(const base::Context& ctx, Watch& w, Watcher& network);
  std::string recover(const base::Context& ctx, Watch& w, Watcher& network);
  void stealthMove(Watch& w);
  // Tries the normal location during a stealth session; a stop code, or empty while the
  // watch goes on (on the normal tunnel, or on the stealth one again).
  std::string tryNormal(const base::Context& ctx, Watch& w, Watcher& network,
                        const std::string& location);
  // Takes a traffic sample; the normal location to try on the session's own accord, or empty.
  std::string switchDuring(Watch& w);
  // Marks an automatic try as running; false when another try runs already.
  bool claimTry();

  bool owns(const std::string& uid);
  void unblock();
  void lift();
  void open();
  void GuardLoop(std::stop_token stop);
  void Log(const std::string& event, const base::Error* error) const;

  Core& core_;
  const std::string build_;
  const std::unique_ptr<Road> road_;
  const Settings settings_;
  const std::string run_;

  // Lock order: ops_ before block_ before mu_. mu_ is never held across a Core
  // call, a wait or a blocking queue operation.
  std::mutex ops_;
  std::mutex block_;
  mutable std::mutex mu_;

  // Guarded by mu_.
  bool closed_ = false;
  bool blocked_ = false;
  bool guarded_ = false;
  bool held_ = false;
  std::string owner_;
  std::string last_;
  std::uint32_t pid_ = 0;
  base::Time seen_;
  bool running_ = false;  // a session task runs
  std::shared_ptr<Done> done_;
  std::string status_ = "disconnected";
  std::shared_ptr<const ipc::Start> start_;
  std::shared_ptr<const proto::ConnectResult> result_;
  std::string protocol_;
  base::Time connected_at_;
  std::int64_t base_up_ = 0;
  std::int64_t base_down_ = 0;
  std::uint64_t folds_ = 0;  // counts foldCounters, so a reply never counts an engine twice
  // The engine's counters as a state reply last read them: replies within a second of it
  // reuse them instead of asking the engine each time. `engine` names the engine they came
  // from by the value of engine_ then, which changes whenever the counting engine may.
  struct Reading {
    Counters counters;
    base::Time at;
    std::uint64_t engine = 0;
  };
  std::optional<Reading> reading_;
  std::uint64_t engine_ = 0;
  base::Time last_sync_;
  ipc::Batch batch_;
  std::optional<ipc::Batch> sent_;
  std::shared_ptr<Mailbox<bool>> rerun_ = std::make_shared<Mailbox<bool>>();
  std::shared_ptr<Mailbox<std::string>> tries_ = std::make_shared<Mailbox<std::string>>();
  bool trying_ = false;
  base::Time stable_since_;
  bool auto_rows_ = false;
  bool auto_try_ = false;
  bool changed_ = false;

  std::condition_variable_any guard_cv_;  // wakes the guard when guarded_ is raised
  std::jthread task_;                     // replaced only under ops_
  std::jthread guard_;                    // last: started after every field above
};

}  // namespace tunnel
