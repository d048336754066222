// The connection road: the first connection, the watch over the running tunnel, tries of a
// normal server, the step runner and rebuilds, working on a session through its Board.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/context.h"
#include "base/error.h"
#include "base/ip.h"
#include "base/time.h"
#include "hosts/request.h"
#include "ipc/records.h"
#include "ipc/words.h"
#include "proto/connect.h"
#include "proto/netkind.h"
#include "proto/step.h"
#include "tunnel/board.h"
#include "tunnel/core.h"
#include "tunnel/mailbox.h"
#include "tunnel/steps.h"

namespace tunnel {

class Watcher;
struct Watch;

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

// A transition of the current network's entry, made for the time it is applied at.
using KindStep = std::function<proto::KindChange(const base::Time& now)>;

// Until when a network without an entry counts as stealth; zero: never.
base::Time StealthUntil(const ipc::Start& start);

// Whether the current network's entry in the start's list is normal and pinned at `now`.
bool PinnedNormal(const ipc::Start& start, Core& core, const base::Time& now);

// One run of a session along the road, from its first connection to its end. It lives on
// the session's task, which alone calls it.
class Connection {
 public:
  explicit Connection(Board& board);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The first connection, with the automatic choice between normal and stealth servers;
  // empty when the tunnel is up.
  std::string first(const base::Context& ctx);
  // Checks the tunnel once a tick and re-establishes it as the findings demand, until the
  // session ends; answers a stop code, empty when the session is to end without one
  // (stopped or replaced, or the owner's application gone).
  std::string monitor(const base::Context& ctx);
  // After the server became unreachable, and only with on-demand: waits and re-runs until
  // the tunnel is back (true) or three counted attempts failed.
  std::pair<bool, std::string> retry(const base::Context& ctx);

  // Brings the tunnel up from the current connection record, trying its protocol steps in
  // order; empty when a step came up, else kTunnelFailed or kServerUnreachable. `rerun`:
  // every run but a session's first. `pending`: only a try of a normal server, which
  // decides later what becomes of the reports and memory changes of failed steps.
  // `deadline`: only a move back to normal; no step begins after it.
  std::string runOrder(const base::Context& ctx, bool rerun, Pending* pending,
                       std::optional<base::Time> deadline);
  // Installs the server's host route and, when they apply, the direct routes.
  void routes(const ipc::Start& start, const base::Addr& server);

  // The daemon's own service calls (no lock is held while they travel). One request with
  // the device's credentials, through the tunnel or outside it; none when no host
  // answered. A 2xx or 304 answer makes its host the last good one and sets the last sync
  // from its "Date" header.
  std::optional<hosts::Response> call(const base::Context& ctx, const std::string& method,
                                      const std::string& path, std::chrono::milliseconds timeout,
                                      bool through, const std::string& body = {});
  Entitlement entitlement(const base::Context& ctx, bool through);
  // Fetches a record for the location and kind; every valid record joins the batch's
  // configs, but only `use` makes it current.
  Fetched connect(const base::Context& ctx, const std::string& location_id, const std::string& kind,
                  bool through);

  // Whether this run moved the network to another server kind.
  [[nodiscard]] bool changed() const { return changed_; }

 private:
  friend class AutoMarker;

  // One re-run of the steps, reasserting meanwhile and connected when it worked.
  std::string again(const base::Context& ctx);
  // Fetches a fresh record for the current location and kind, or for the stealth location
  // when one is given, and makes it current: empty then, else a stop code or kNoAnswer.
  std::string reconnect(const base::Context& ctx, bool through, const std::string& stealth);
  // A stealth session whose allowance is used up moves to the start's normal fallback:
  // empty when the session now holds a normal record.
  std::string cutover(const base::Context& ctx, bool through);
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

  // The engine start for one step; none when the record does not offer the step.
  std::optional<StepStart> step(const proto::Step& s, const ipc::Start& start,
                                const proto::ConnectResult& record);
  // Whether the tunnel started at t0 carries traffic within the step's budget.
  bool waitUp(const base::Context& ctx, const proto::Step& s, bool pinned, const ipc::Start& start,
              base::Time t0, std::optional<base::Time> deadline);
  // Probes `host` until one answers or the limit (session time) passes.
  bool probeUntil(const base::Context& ctx, const std::string& host, base::Time limit);
  // The running engine is about to be replaced.
  void foldCounters();

  void report(const proto::ConnectResult& record, const std::string& protocol,
              const std::string& transport, bool success, base::Time at, const std::string& country,
              const std::string& network);
  // Applies the change to a copy of the start record's memory, which replaces the record.
  void remember(const MemoryChange& change);
  // Applies the transition to the current network's entry of the per-network list and
  // hands the whole new list to the application in the batch.
  void kinds(const KindStep& step);

  // Waits `d` divided by the scale; false when `ctx` ended first.
  bool sleep(const base::Context& ctx, std::chrono::nanoseconds d);
  // A fixed duration divided by the scale.
  [[nodiscard]] std::chrono::nanoseconds scaled(std::chrono::nanoseconds d) const;
  [[nodiscard]] base::Time now() const { return settings_.now(); }
  // The API host that probes of the tunnel aim at: the first of the start's host order.
  std::string probeHost(const ipc::Start& start) const;
  void Log(const std::string& event, const base::Error* error) const;

  Board& board_;
  Core& core_;
  const Settings& settings_;
  const std::shared_ptr<Mailbox<bool>> rerun_;
  const std::shared_ptr<Mailbox<std::string>> tries_;
  bool auto_rows_ = false;  // reports made now are automatic
  bool changed_ = false;
};

// Marks the reports of the work in its scope as automatic or not, and clears the mark when
// the scope ends.
class AutoMarker {
 public:
  AutoMarker(Connection& c, bool on) : c_(c) { c_.auto_rows_ = on; }
  ~AutoMarker() { c_.auto_rows_ = false; }
  AutoMarker(const AutoMarker&) = delete;
  AutoMarker& operator=(const AutoMarker&) = delete;

 private:
  Connection& c_;
};

// The road a real session takes: a fresh Connection for every run.
class SessionRoad final : public Road {
 public:
  std::string First(Board& board, const base::Context& ctx) override;
  std::string Monitor(Board& board, const base::Context& ctx) override;
  std::pair<bool, std::string> Retry(Board& board, const base::Context& ctx) override;

 private:
  std::optional<Connection> run_;
};

}  // namespace tunnel
