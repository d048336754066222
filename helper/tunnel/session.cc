/*
 * Runs one tunnel session at a time and answers each user's requests with a state reply. Handle
 * checks who may act, then start, stop and update go through begin, end and update under ops_, and
 * state builds the reply. begin launches a jthread in Task, which lets the road connect and
 * monitor, tears the core down and signals Done, the signal end waits for. The road reports back
 * through the Board methods, which take mu_ briefly. Records are shared as pointers to const and
 * replaced whole, while news for the application gathers in batch_ and moves to sent_ until it is
 * acknowledged.
 */
#include "tunnel/session.h"

#include <algorithm>
#include <future>
#include <random>

#include "proto/codes.h"
#include "proto/report.h"

namespace tunnel {
namespace {

// Each character carries 5 bits, 130 in total. The alphabet has 32 entries, a divisor of the
// generator's 2^32 range, so the remainder favours no letter.
std::string RandomID() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::random_device rd;
  std::string id(26, 'A');
  for (auto& c : id) c = kAlphabet[rd() % 32];
  return id;
}

// Keeps the newest answers within the count and size bounds.
void BoundConfigs(std::vector<json::Raw>& configs) {
  std::size_t total = 0;
  std::size_t keep = 0;
  // Walks back from the newest and stops at the first answer that doesn't fit, so what stays is an
  // unbroken tail. With four answers of 200 KiB, two make 400 KiB and a third would pass 512, so
  // two stay. A newest answer over the limit by itself leaves none.
  for (auto it = configs.rbegin(); it != configs.rend(); ++it) {
    if (keep == Session::kMaxConfigs || total + it->text.size() > Session::kMaxConfigBytes) break;
    total += it->text.size();
    ++keep;
  }
  configs.erase(configs.begin(), configs.end() - static_cast<std::ptrdiff_t>(keep));
}

}  // namespace

// Signalled by the session task when it has ended.
struct Session::Done {
  // A jthread join has no time limit; this future lets end() wait with one first.
  std::promise<void> promise;
  std::shared_future<void> future = promise.get_future().share();
};

Session::Session(Core& core, std::string build, std::unique_ptr<Road> road, Settings settings)
    : core_(core),
      build_(std::move(build)),
      road_(std::move(road)),
      settings_(std::move(settings)),
      run_(RandomID()),
      guard_([this](std::stop_token stop) { GuardLoop(std::move(stop)); }) {}

// guard_ is joined by its own destructor, which runs before those of the other fields because it
// is declared last.
Session::~Session() {
  guard_.request_stop();
  task_.request_stop();
  if (task_.joinable()) task_.join();
}

void Session::Log(const std::string& event, const base::Error* error) const {
  if (settings_.log) settings_.log(event, error);
}

// Touches only constant fields, so it needs no lock. The status is a fixed "disconnected", not
// that of the running session.
ipc::State Session::ErrorReply(const std::string& error) const {
  ipc::State s;
  s.v = 1;
  s.error = error;
  s.status = ipc::Text(ipc::Status::kDisconnected);
  s.build = build_;
  return s;
}

void Session::Wipe() {
  start_.reset();
  result_.reset();
  batch_ = ipc::Batch{};
  sent_.reset();
  last_sync_ = base::Time{};
}

// A user may act when nobody owns the session or they own it. Anyone else may still start when no
// task runs, for example when only a block remains, and otherwise gets a bare reply without the
// owner's records.
ipc::State Session::Handle(const std::string& uid, std::uint32_t pid, const ipc::Request& request) {
  if (request.v != 1) return ErrorReply(ipc::kErrInvalid);
  bool may_act = false;
  {
    std::lock_guard lock(mu_);
    may_act = owner_.empty() || owner_ == uid;
    if (may_act) {
      if (uid != last_) {
        last_ = uid;
        Wipe();
      }
      seen_ = settings_.now();
      pid_ = pid;
      // A batch is sent again in every full reply until its id comes back here; only then can
      // state() send the next one.
      if (sent_ && request.ack == sent_->id) sent_.reset();
    }
  }
  const std::string& op = request.op;
  if (op == "open") open();

  // Only a first filter: the answer may be stale once the lock is released, so begin() checks
  // again under ops_.
  bool runs = false;
  {
    std::lock_guard lock(mu_);
    runs = running_;
  }
  if (may_act || (op == "start" && !runs)) {
    if (op == "open" || op == "state") {
      // Nothing more than the reply.
    } else if (op == "stop") {
      std::lock_guard ops(ops_);
      // Asked after ops_ is taken, since the session may have changed hands while this request
      // waited.
      if (owns(uid)) {
        // With hold, the block goes up before the tunnel goes down; without it, the block is
        // lifted only after the tunnel has ended.
        if (request.hold) hold();
        end();
        if (!request.hold) unblock();
      }
    } else if (op == "start") {
      if (!request.start || !ipc::ValidStart(*request.start)) return ErrorReply(ipc::kErrInvalid);
      if (auto r = begin(uid, pid, *request.start); !r) {
        return ErrorReply(r.error().text);
      }
    } else if (op == "update") {
      if (!request.update || !update(uid, *request.update)) return ErrorReply(ipc::kErrInvalid);
    } else {
      return ErrorReply(ipc::kErrInvalid);
    }
    return state();
  }

  std::lock_guard lock(mu_);
  ipc::State s;
  s.v = 1;
  s.status = ipc::Text(ipc::Status::kDisconnected);
  s.build = build_;
  s.blocked = blocked_;
  if (running_) s.error = ipc::kErrBusy;
  return s;
}

base::Result<void> Session::begin(const std::string& uid, std::uint32_t pid,
                                  const ipc::Start& start) {
  // Parsed before anything is touched, so an unreadable config leaves a running session as it was.
  auto parsed = proto::ParseConnect(start.config.text);
  if (!parsed) return base::Fail(ipc::kErrInvalid);
  auto result = std::make_shared<const proto::ConnectResult>(std::move(*parsed));

  std::lock_guard ops(ops_);
  {
    std::lock_guard lock(mu_);
    if (!owner_.empty() && owner_ != uid && running_) return base::Fail(ipc::kErrBusy);
  }
  // Raise the block before the old tunnel goes down, so nothing leaks across the switch.
  if (start.prefs.kill_switch) hold();
  end();
  {
    std::lock_guard lock(mu_);
    // Checked in the same mu_ section that sets running_: either Close() is seen here, or Close()
    // waits for ops_ and then ends the session begun here.
    if (closed_) return base::Fail(ipc::kErrBusy);
    // Handle() skips its own wipe for a user who isn't the owner, so a takeover of an idle session
    // is wiped here.
    if (uid != last_) {
      last_ = uid;
      Wipe();
    }
    seen_ = settings_.now();
    pid_ = pid;
    held_ = false;
    done_ = std::make_shared<Done>();
    // Fresh mailboxes, here and for tries_, keep a request left over from the previous session out
    // of this one.
    rerun_ = std::make_shared<Mailbox<bool>>();
    owner_ = uid;
    start_ = std::make_shared<const ipc::Start>(start);
    result_ = std::move(result);
    running_ = true;
    tries_ = std::make_shared<Mailbox<std::string>>();
    trying_ = auto_try_ = false;
    status_ = ipc::Status::kConnecting;
    protocol_.clear();
    connected_at_ = base::Time{};
    base_up_ = base_down_ = 0;
    batch_.notice.clear();
    batch_.stop_reason.clear();
    // An unacknowledged batch keeps its id and other contents, but its old notice and stop reason
    // would read as news about the new session.
    if (sent_) {
      sent_->notice.clear();
      sent_->stop_reason.clear();
    }
  }
  if (task_.joinable()) task_.join();  // the previous task has signalled done already
  task_ = std::jthread([this](std::stop_token stop) { Task(std::move(stop)); });
  return {};
}

// Call with ops_ held, as task_ is joined here. Returns at once when no task runs.
void Session::end() {
  std::shared_ptr<Done> done;
  {
    std::lock_guard lock(mu_);
    if (!running_) return;
    done = done_;
    if (status_ != ipc::Status::kDisconnected) status_ = ipc::Status::kDisconnecting;
  }
  task_.request_stop();
  auto future = done->future;
  // After the patience runs out, abort is called if set, and the second wait has no limit:
  // returning earlier would let begin() start a task beside the old one.
  if (future.wait_for(settings_.patience) != std::future_status::ready) {
    if (settings_.abort) settings_.abort();
    future.wait();
  }
  if (task_.joinable()) task_.join();
}

void Session::Close() {
  {
    std::lock_guard lock(mu_);
    // Set before waiting for ops_, so a begin() already queued there is refused.
    closed_ = true;
  }
  std::lock_guard ops(ops_);
  end();
  unblock();
}

// False means refused. The checks up front come before any change, and the fallback is parsed only
// to prove it readable.
bool Session::update(const std::string& uid, const ipc::Update& u) {
  if (!ipc::ValidUpdate(u)) return false;
  if (!u.fallback.Empty() && !proto::ParseConnect(u.fallback.text)) return false;

  std::lock_guard ops(ops_);
  if (u.prefs && !u.prefs->kill_switch) {
    bool lift_now = false;
    {
      std::lock_guard lock(mu_);
      lift_now = owner_ == uid && blocked_;
    }
    if (lift_now) unblock();
  }
  std::lock_guard lock(mu_);
  // Without a live session of this user, plain changes are accepted and dropped, but a try is
  // refused because nothing could carry it out.
  if (!start_ || status_ == ipc::Status::kDisconnected || owner_ != uid) return !u.attempt;
  if (u.attempt) {
    if (status_ != ipc::Status::kConnected || !result_ || result_->kind != proto::kStealth ||
        trying_) {
      return false;
    }
    if (!tries_->TryPut(u.attempt->location_id)) return false;
    trying_ = true;
  }
  // Readers may still hold the old record outside the lock, so it is copied, changed and swapped,
  // never edited in place.
  auto copy = std::make_shared<ipc::Start>(*start_);
  if (u.prefs) {
    const bool again = u.prefs->kill_switch != copy->prefs.kill_switch ||
                       u.prefs->direct_sites != copy->prefs.direct_sites;
    copy->prefs = *u.prefs;
    // Only a changed kill switch or list of direct sites asks the road to run again; other
    // preferences are just stored.
    if (again) rerun_->TryPut(true);
  }
  if (u.account) copy->account = *u.account;
  if (!u.fallback.Empty()) copy->fallback = u.fallback;
  // A present list replaces the memory, an empty one included ("forget all networks").
  if (u.kinds) {
    copy->kinds = *u.kinds;
    // The caller's list now stands: an older list still waiting in a batch must not
    // bring back what it dropped.
    batch_.kinds.reset();
    if (sent_) sent_->kinds.reset();
  }
  start_ = std::move(copy);
  return true;
}

// Takes mu_ twice, because the engine must be asked without it. folds and engine, noted the first
// time, show the second time whether the counters still apply.
ipc::State Session::state() {
  bool counting = false;
  std::uint64_t folds = 0;
  std::uint64_t engine = 0;
  std::optional<Counters> kept;
  const base::Time now = settings_.now();
  {
    std::lock_guard lock(mu_);
    counting = !protocol_.empty();
    folds = folds_;
    engine = engine_;
    if (reading_ && reading_->engine == engine_) {
      const auto age = now.Sub(reading_->at);
      // A negative age means the clock went back, so the reading isn't reused.
      if (age >= std::chrono::nanoseconds::zero() && age < settings_.fresh_counters) {
        kept = reading_->counters;
      }
    }
  }
  Counters counters;
  if (counting) counters = kept ? *kept : core_.Stats();

  std::lock_guard lock(mu_);
  if (counting && !kept && engine == engine_) reading_ = Reading{counters, now, engine};
  // The engine read above may have joined the base meanwhile.
  if (folds != folds_) counters = {};
  ipc::State s;
  s.v = 1;
  s.build = build_;
  s.run = run_;
  s.status = ipc::Text(status_);
  s.blocked = blocked_;
  s.protocol = protocol_;
  s.connected_at = connected_at_;
  s.last_sync_at = last_sync_;
  s.trying = trying_;
  if (status_ == ipc::Status::kConnected && !trying_) s.stable_since = stable_since_;
  if (result_) {
    s.location_id = result_->location_id;
    s.kind = result_->kind;
    s.country_code = result_->country_code;
    s.city = result_->city;
  }
  if (start_) {
    s.memory = start_->memory;
    s.last_good = start_->hosts.last_good;
    s.last_good_at = start_->hosts.last_good_at;
  }
  if (!protocol_.empty() || !connected_at_.IsZero()) {
    s.up = counters.up + base_up_;
    s.down = counters.down + base_down_;
  }
  // A new batch leaves only when none is outstanding; until then changes keep gathering in batch_.
  if (!sent_ && !batch_.Empty()) {
    sent_ = std::move(batch_);
    sent_->id = RandomID();
    batch_ = ipc::Batch{};
  }
  s.batch = sent_;
  return s;
}

// An empty code from First means connected. A stop that was asked for records no stop reason.
void Session::Task(std::stop_token stop) {
  const base::Context ctx(stop);
  std::string code = road_->First(*this, ctx);
  if (!code.empty()) {
    if (!stop.stop_requested()) stopped(code);
  } else if (!stop.stop_requested()) {  // a first connection cut short never counts as up
    up();
    code = road_->Monitor(*this, ctx);
    // One retry per session: if the second Monitor also ends with an unreachable server, that code
    // stands.
    if (code == proto::kServerUnreachable && !stop.stop_requested()) {
      auto [back, retry_code] = road_->Retry(*this, ctx);
      code = back ? road_->Monitor(*this, ctx) : retry_code;
    }
    if (!code.empty() && !stop.stop_requested()) {
      // Held before the core is stopped below, so the block is asked for while the tunnel is still
      // in place.
      hold();
      stopped(code);
    }
  }

  core_.Stop();
  core_.Routes({}, nullptr);
  (void)core_.Gate(false);
  std::shared_ptr<Done> done;
  {
    std::lock_guard lock(mu_);
    status_ = ipc::Status::kDisconnected;
    protocol_.clear();
    connected_at_ = base::Time{};
    running_ = false;
    trying_ = false;
    // While a block stands its owner is kept, so other users' requests don't pass as the owner's.
    if (!blocked_) owner_.clear();
    if (start_) {
      // Later replies still carry the memory and the host state.
      auto kept = std::make_shared<ipc::Start>();
      kept->memory = start_->memory;
      kept->hosts = start_->hosts;
      start_ = std::move(kept);
    }
    done = done_;
  }
  // Comes last, after the core is down and the state is settled, because end() goes on as soon as
  // it fires.
  done->promise.set_value();
}

void Session::stopped(const std::string& code) {
  add([&](ipc::Batch& b) { b.stop_reason = code; });
}

Records Session::records() {
  std::lock_guard lock(mu_);
  return {start_, result_};
}

// Read under one lock so that the fields belong to the same moment, which separate calls wouldn't
// ensure.
Snapshot Session::snapshot() {
  std::lock_guard lock(mu_);
  return {.records = {start_, result_},
          .status = status_,
          .protocol = protocol_,
          .trying = trying_,
          .stable_since = stable_since_,
          .base_bytes = base_up_ + base_down_,
          .owner = {seen_, pid_, owner_}};
}

void Session::renew() {
  std::lock_guard lock(mu_);
  seen_ = settings_.now();
}

void Session::use(std::shared_ptr<const proto::ConnectResult> record) {
  std::lock_guard lock(mu_);
  result_ = std::move(record);
}

void Session::set(ipc::Status status) {
  std::lock_guard lock(mu_);
  status_ = status;
  // Restarts the stable time on every call with kConnected, even if the status already was that.
  if (status == ipc::Status::kConnected) stable_since_ = settings_.now();
}

void Session::tell(ipc::Notice notice) {
  std::lock_guard lock(mu_);
  if (trying_ && auto_try_) {
    // A try the session started itself speaks only of its success, as a move.
    if (notice == ipc::Notice::kTryWorked) batch_.notice = ipc::Text(ipc::Notice::kAutoNormal);
  } else {
    batch_.notice = ipc::Text(notice);
  }
  trying_ = false;
  auto_try_ = false;
}

void Session::Bound() {
  batch_.reports = proto::PruneReports(batch_.reports, settings_.now());
  BoundConfigs(batch_.configs);
}

// change runs with mu_ held, and mu_ isn't recursive, so it must not call back into a method that
// locks it. The same goes for amend().
void Session::add(const std::function<void(ipc::Batch&)>& change) {
  std::lock_guard lock(mu_);
  change(batch_);
  Bound();
}

void Session::amend(const std::function<void(ipc::Start&, ipc::Batch&)>& change) {
  std::lock_guard lock(mu_);
  if (!start_) return;
  auto copy = std::make_shared<ipc::Start>(*start_);
  change(*copy, batch_);
  start_ = std::move(copy);
}

void Session::synced(base::Time at) {
  std::lock_guard lock(mu_);
  last_sync_ = at;
}

void Session::setProtocol(const std::string& protocol) {
  std::lock_guard lock(mu_);
  protocol_ = protocol;
  // Counts even when the name is unchanged, so a cached reading from before isn't taken for the
  // new engine's.
  ++engine_;
}

// Moves an engine's last counters into the base, so totals survive a change of engine. Clearing
// the protocol stops state() from reading that engine again.
void Session::fold(const Counters& last) {
  std::lock_guard lock(mu_);
  base_up_ += last.up;
  base_down_ += last.down;
  ++folds_;
  ++engine_;
  protocol_.clear();
}

// Hands out shared ownership, so the road can wait on the mailbox without mu_ even if begin()
// replaces it.
std::shared_ptr<Mailbox<bool>> Session::rerun() {
  std::lock_guard lock(mu_);
  return rerun_;
}

std::shared_ptr<Mailbox<std::string>> Session::tries() {
  std::lock_guard lock(mu_);
  return tries_;
}

bool Session::claimTry() {
  // The application's own try, asked for since the samples were read, goes first.
  std::lock_guard lock(mu_);
  if (trying_) return false;
  // Setting both flags marks the try as the session's own; update() refuses another until tell()
  // or the task's end clears trying_.
  trying_ = auto_try_ = true;
  return true;
}

bool Session::isAutoTry() {
  std::lock_guard lock(mu_);
  return auto_try_;
}

NoteState Session::Note() {
  std::lock_guard lock(mu_);
  NoteState n;
  // A live session with the kill switch on wants the note even before any block is raised; while
  // disconnecting, only a raised block does.
  const bool tunnel = running_ && start_ && start_->prefs.kill_switch &&
                      (status_ == ipc::Status::kConnecting || status_ == ipc::Status::kConnected ||
                       status_ == ipc::Status::kReasserting);
  n.wanted = blocked_ || tunnel;
  if (n.wanted) {
    n.uid = owner_;
    n.pid = pid_;
  }
  return n;
}

}  // namespace tunnel
