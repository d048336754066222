// Where a session and its connection road meet: what the road may read and change of the
// session's records and replies, and what the session asks of the road.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/context.h"
#include "base/error.h"
#include "base/time.h"
#include "ipc/records.h"
#include "ipc/words.h"
#include "proto/connect.h"
#include "tunnel/core.h"
#include "tunnel/mailbox.h"

namespace tunnel {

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

// A fixed duration of the road divided by the scale, which tests raise to run faster.
inline std::chrono::nanoseconds Scaled(const Settings& settings, std::chrono::nanoseconds d) {
  return d / std::max<std::int64_t>(settings.scale, 1);
}

// When the owning application was last seen, and by which process.
struct Seen {
  base::Time at;
  std::uint32_t pid = 0;
  std::string owner;
};

// The session's records: the start request as it stands now, and the current connection record.
using Records =
    std::pair<std::shared_ptr<const ipc::Start>, std::shared_ptr<const proto::ConnectResult>>;

// What the replies say of the running session, read at one moment.
struct Snapshot {
  Records records;
  ipc::Status status = ipc::Status::kDisconnected;
  std::string protocol;  // the protocol that carries traffic; empty while none does
  bool trying = false;   // a try of a normal server runs
  base::Time stable_since;
  std::int64_t base_bytes = 0;  // sent and received by the engines replaced so far
  Seen owner;
};

// The session as its road sees it. Every method is safe to call from any thread.
class Board {
 public:
  virtual Core& core() = 0;
  [[nodiscard]] virtual const Settings& settings() const = 0;

  virtual Records records() = 0;
  virtual Snapshot snapshot() = 0;
  // The machine slept: the owner had no chance to call, so its lease starts afresh.
  virtual void renew() = 0;

  // Makes the record current.
  virtual void use(std::shared_ptr<const proto::ConnectResult> record) = 0;
  virtual void set(ipc::Status status) = 0;
  // The notice for the application's next batch; ends a running try.
  virtual void tell(ipc::Notice notice) = 0;
  // A change to the batch, which then keeps within its bounds.
  virtual void add(const std::function<void(ipc::Batch&)>& change) = 0;
  // A change to a copy of the start record, which replaces it, and to the batch; nothing
  // while the session holds no start record.
  virtual void amend(const std::function<void(ipc::Start&, ipc::Batch&)>& change) = 0;
  // The service's clock, from an answer that went well.
  virtual void synced(base::Time at) = 0;

  // The engine now carrying traffic; empty: none.
  virtual void setProtocol(const std::string& protocol) = 0;
  // The running engine is about to be replaced: its last counters join the base counters
  // and the protocol is cleared at once, so no reply counts the engine twice or not at all.
  virtual void fold(const Counters& last) = 0;

  // The run's requests to re-run the steps (settings or routes changed) and to try a
  // normal server; every run has boxes of its own.
  virtual std::shared_ptr<Mailbox<bool>> rerun() = 0;
  virtual std::shared_ptr<Mailbox<std::string>> tries() = 0;
  // Marks a try the road starts on its own as running; false when another try runs already.
  virtual bool claimTry() = 0;
  // Whether the running try was started by the road itself.
  virtual bool isAutoTry() = 0;

 protected:
  ~Board() = default;
};

// What a session does between its start and its end: the first connection, the watch over
// the running tunnel, and the on-demand retry. Each answers a stop code (empty: none) and
// must return promptly once the context ends. A session calls them in that order on one
// task, starting with First for every run.
class Road {
 public:
  virtual ~Road() = default;
  virtual std::string First(Board& board, const base::Context& ctx) = 0;
  virtual std::string Monitor(Board& board, const base::Context& ctx) = 0;
  // Tries to bring the tunnel back after the server became unreachable: (back up, code).
  virtual std::pair<bool, std::string> Retry(Board& board, const base::Context& ctx) = 0;
};

}  // namespace tunnel
