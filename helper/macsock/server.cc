#include "macsock/server.h"

#include <fmt/format.h>
#include <sys/socket.h>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <list>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/workers.h"
#include "ipc/framing.h"
#include "macsock/message.h"
#include "sys/memory.h"

namespace macsock {
namespace {

// Callers that passed are served on threads that wait this long for the next one, so a
// client that asks for the state every few seconds never pays for starting a thread.
constexpr std::chrono::seconds kWorkerLinger{30};
constexpr std::size_t kWorkersKept = 4;
// Threads that accept and check callers. A check with a kept hash takes tens of
// microseconds, so a few keep up with any storm the machine can make, and the kernel's
// backlog, not a thread per connection, holds what waits.
constexpr int kVerifiers = 2;
// A verifier that served its caller goes back to checking while fewer than this many do:
// one spare, so that a caller passed while the others wait needs no thread woken for it.
// (More spares did not spare more wake-ups: with each of them another thread that a caller
// may wake, the slowest calls came out slower.)
constexpr int kVerifiersAtMost = kVerifiers + 1;
// How long a verifier waits for a caller before it looks whether a summary of refusals is
// due.
constexpr std::chrono::milliseconds kVerifierWait{1000};

ipc::State Reply(const std::string& build, const char* error = "") {
  ipc::State reply;
  reply.v = 1;
  reply.error = error;
  reply.build = build;
  return reply;
}

ServerOptions WithLog(ServerOptions options) {
  if (!options.log) options.log = [](const std::string& line) { std::cerr << line << '\n'; };
  return options;
}

// The caller closed its end before it wrote anything: there is nothing to check or answer.
bool HungUp(const sys::Conn& conn) {
  char byte = 0;
  return ::recv(conn.Native(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace

struct Server::Shared {
  Shared(Listener& l, Handler& h, Vault& v, Identity& i, ServerOptions o)
      : listener(l),
        handler(h),
        vault(v),
        identity(i),
        options(std::move(o)),
        refusals(options.log, options.refusal_limits),
        refusal(json::Encode(Reply(options.build, ipc::kErrApp))),
        allowed(options.allowed) {}

  Listener& listener;
  Handler& handler;
  Vault& vault;
  Identity& identity;
  const ServerOptions options;
  RefusalLog refusals;
  const std::string refusal;  // the reply to a refused caller, encoded
  base::Workers workers{kWorkerLinger, kWorkersKept};

  std::mutex allowed_mu;  // guards allowed, which development mode refreshes
  Allowed allowed;

  // A connection whose request is being read: its socket, which may be shut down to end
  // the read, as long as it is listed (its task closes it only after taking it off).
  struct Reading {
    std::uint64_t id;
    int socket;
  };

  std::mutex count_mu;  // guards the members below; held only to read and change them
  std::condition_variable idle;
  std::map<std::uint32_t, int> count;                   // in hand per user; no entry for none
  std::map<std::uint32_t, std::list<Reading>> reading;  // per user, oldest first
  std::uint64_t next_id = 1;
  int open = 0;  // connections accepted and not yet closed

  // Verifiers take turns: one that passes a caller serves it on its own thread, so no
  // hand-over lies between the check and the reply, and a fresh one takes its place first.
  std::mutex verify_mu;  // guards verifying and closed
  std::condition_variable verify_cv;
  int verifying = 0;    // verifiers inside the listener's calls
  bool closed = false;  // a verifier saw the listener closed: none enters it again

  // False when the listener is closed or `at_most` verifiers are in already.
  bool EnterVerifier(int at_most) {
    std::lock_guard lock(verify_mu);
    if (closed || verifying >= at_most) return false;
    ++verifying;
    return true;
  }
  // Leaves to serve a caller; true when fewer than kVerifiers go on checking, so a fresh
  // one must take this one's place.
  bool LeaveToServe() {
    std::lock_guard lock(verify_mu);
    --verifying;
    if (closed && verifying == 0) verify_cv.notify_all();
    return verifying < kVerifiers;
  }
  void LeaveVerifier(bool saw_closed) {
    std::lock_guard lock(verify_mu);
    --verifying;
    if (saw_closed) closed = true;
    // Only Serve waits, and only for the last one out after the close: waking it on every
    // caller would put a thread switch on each request's path.
    if (closed && verifying == 0) verify_cv.notify_all();
  }

  // A connection came since the allocator's free memory was last handed back.
  std::atomic<bool> worked{false};
  // When the last connection came, in the steady clock's ticks.
  std::atomic<std::chrono::steady_clock::rep> last_opened{0};

  void Opened() {
    worked.store(true);
    last_opened.store(std::chrono::steady_clock::now().time_since_epoch().count());
    std::lock_guard lock(count_mu);
    ++open;
  }

  // Once a burst is over, the memory it took goes back to the system instead of staying
  // with the daemon for good (each worker thread's arena keeps what it freed). A verifier
  // may wait idle while others take every caller: only a server that had no caller for a
  // whole wait is settled, as handing memory back holds up the allocator meanwhile.
  void Settle() {
    const auto since = std::chrono::steady_clock::now() -
                       std::chrono::steady_clock::time_point(
                           std::chrono::steady_clock::duration(last_opened.load()));
    if (since < kVerifierWait) return;
    {
      std::lock_guard lock(count_mu);
      if (open != 0) return;
    }
    if (worked.exchange(false)) sys::ReturnFreeMemory();
  }
  void Closed() {
    std::lock_guard lock(count_mu);
    --open;
    idle.notify_all();
  }

  // Lists a connection of `uid` whose request is to be read; when the user has all it may
  // have, the oldest of them is ended.
  std::uint64_t StartReading(std::uint32_t uid, int socket) {
    std::lock_guard lock(count_mu);
    auto& list = reading[uid];
    if (static_cast<int>(list.size()) >= std::max(options.per_user, 1)) {
      ::shutdown(list.front().socket, SHUT_RDWR);
      list.pop_front();
    }
    list.push_back({next_id, socket});
    return next_id++;
  }
  // Takes the connection off the list; false when it was ended meanwhile.
  bool DoneReading(std::uint32_t uid, std::uint64_t id) {
    std::lock_guard lock(count_mu);
    const auto it = reading.find(uid);
    if (it == reading.end()) return false;
    const auto erased = std::erase_if(it->second, [&](const Reading& r) { return r.id == id; });
    if (it->second.empty()) reading.erase(it);
    return erased > 0;
  }

  // A connection whose request passed moves into the user's count; false when the user
  // already has all the connections in hand it may have.
  bool Admit(std::uint32_t uid) {
    std::lock_guard lock(count_mu);
    if (options.per_user <= 0) return false;
    if (auto it = count.find(uid); it != count.end() && it->second >= options.per_user) {
      return false;
    }
    ++count[uid];
    return true;
  }
  void Release(std::uint32_t uid) {
    std::lock_guard lock(count_mu);
    if (auto it = count.find(uid); it != count.end() && --it->second <= 0) count.erase(it);
    idle.notify_all();
  }

  // The allowed app to check this caller against.
  Allowed AllowedFor(const Peer& peer) {
    if (options.development) {
      std::unique_lock lock(allowed_mu);
      const std::string exe = allowed.exe;
      lock.unlock();
      if (peer.path == exe) {
        std::string fresh = FileCDHash(identity, exe);
        lock.lock();
        allowed.cdhash = std::move(fresh);
        return allowed;
      }
    }
    std::lock_guard lock(allowed_mu);
    return allowed;
  }

  // Whether the process `who` names runs the allowed app as it is now; logs a refusal.
  bool Passes(const Peer& who, const Allowed& app) {
    const bool path_ok = who.path == app.exe;
    const bool hash_ok = who.cdhash == app.cdhash;
    if (path_ok && hash_ok && who.Trusted(options.development)) return true;
    refusals.Refused(
        {who.uid, who.path},
        fmt::format("refused: path {}, cdhash {}, flags {:#x}", path_ok, hash_ok, who.status),
        RefusalLog::Clock::now());
    return false;
  }

  // A process other than the caller that wrote to its connection: it must be of the
  // caller's user and pass the same check.
  bool WriterPasses(const sys::Conn::Sender& writer, const Peer& caller, const Allowed& app) {
    Peer who;
    who.uid = caller.uid;
    who.pid = writer.pid;
    auto entry = identity.Process(writer.pid);
    if (entry && entry->pid == writer.pid && entry->euid == caller.uid) who.Sign(identity);
    return Passes(who, app);
  }

  // The caller's running code, looked at again now.
  bool StillPasses(const Peer& caller, const Allowed& app) {
    Peer now;
    now.uid = caller.uid;
    now.pid = caller.pid;
    now.process = caller.process;
    now.Sign(identity);
    return Passes(now, app);
  }
};

// A caller that passed the check, on its way to a worker. When it ends, its connection
// leaves the reading list before it is closed.
struct Server::Job {
  Job(std::shared_ptr<Shared> s, sys::Conn c, Peer p, Allowed a,
      std::chrono::steady_clock::time_point until, bool arrived)
      : shared(std::move(s)),
        conn(std::move(c)),
        peer(std::move(p)),
        allowed(std::move(a)),
        deadline(until),
        checked_after_write(arrived) {}
  Job(Job&&) = delete;
  ~Job() {
    if (reading) shared->DoneReading(peer.uid, reading);
    conn.Close();
    shared->Closed();
  }

  std::shared_ptr<Shared> shared;
  sys::Conn conn;
  Peer peer;
  Allowed allowed;
  std::chrono::steady_clock::time_point deadline;  // for reading and decoding the request
  // The check came after the whole request had arrived, so it also covers the writing.
  bool checked_after_write;
  std::uint64_t reading = 0;  // the id on the reading list, 0 once off it
};

Server::Server(Listener& listener, Handler& handler, Vault& vault, Identity& identity,
               ServerOptions options)
    : shared_(std::make_shared<Shared>(listener, handler, vault, identity,
                                       WithLog(std::move(options)))) {}

void Server::Serve() {
  for (int i = 0; i < kVerifiers; ++i) {
    if (!shared_->workers.Run([shared = shared_] { Verify(shared, std::nullopt); })) {
      if (i == 0) Verify(shared_, std::nullopt);  // no thread to spare: this one accepts
      break;  // fewer verifiers: slower under a storm, never wrong
    }
  }
  {
    // Once out of the listener's calls with `closed` seen, the listener may be gone.
    std::unique_lock lock(shared_->verify_mu);
    shared_->verify_cv.wait(lock, [&] { return shared_->closed && shared_->verifying == 0; });
  }
  shared_->refusals.Flush(RefusalLog::Clock::now(), /*ended=*/true);
  shared_->workers.Stop();
}

void Server::Verify(const std::shared_ptr<Shared>& shared, std::optional<Acceptor> acceptor) {
  if (!shared->EnterVerifier(kVerifiersAtMost)) return;
  Listener& listener = shared->listener;
  while (!listener.Closed()) {
    if (!acceptor) {
      auto made = Acceptor::On(listener);
      if (!made) {
        listener.Pause(static_cast<int>(shared->options.accept_pause.count()));
        continue;
      }
      acceptor.emplace(std::move(*made));
    }
    auto wait = kVerifierWait;
    if (const auto due = shared->refusals.Due()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*due - RefusalLog::Clock::now());
      wait = std::clamp(left, std::chrono::milliseconds(1), kVerifierWait);
    }
    auto conn = acceptor->Accept(wait);
    if (conn) {
      auto job = Check(shared, std::move(*conn));
      if (!job) continue;
      // This thread serves. When too few others go on checking meanwhile, a fresh verifier
      // takes its place first; otherwise none is woken, as a spare already waits.
      if (shared->LeaveToServe() &&
          !shared->workers.Run([shared] { Verify(shared, std::nullopt); })) {
        // No thread: the caller is dropped, and this one goes on accepting.
        if (!shared->EnterVerifier(kVerifiersAtMost)) return;
        continue;
      }
      Task(*shared, *job);
      job.reset();
      // Back to checking, as the spare, unless enough verifiers wait already.
      if (!shared->EnterVerifier(kVerifiersAtMost)) return;
      continue;
    }
    if (listener.Closed()) break;
    if (conn.error().text == kErrIdle) {
      shared->refusals.Flush(RefusalLog::Clock::now());
      shared->Settle();
    } else {
      listener.Pause(static_cast<int>(shared->options.accept_pause.count()));
    }
  }
  // Callers still in the backlog see their connection end instead of waiting.
  if (acceptor) (void)acceptor->Accept(std::chrono::milliseconds(0));
  shared->LeaveVerifier(true);
}

std::unique_ptr<Server::Job> Server::Check(const std::shared_ptr<Shared>& shared, sys::Conn conn) {
  shared->Opened();
  struct Open {
    Shared& shared;
    bool handed = false;
    ~Open() {
      if (!handed) shared.Closed();
    }
  } open{*shared};
  if (HungUp(conn)) return nullptr;
  auto peer = PeerOf(conn, shared->identity);
  if (!peer) return nullptr;  // closed without a word

  const auto deadline = std::chrono::steady_clock::now() + shared->options.deadline;
  conn.SetDeadline(deadline);
  // The caller is checked before its request is read: a refused caller costs no reading or
  // decoding. When the whole request is there already, as it usually is, this one look also
  // comes after the request was written, and is the only one.
  const bool arrived = Arrived(conn);
  peer->Sign(shared->identity);
  Allowed allowed = shared->AllowedFor(*peer);
  if (!shared->Passes(*peer, allowed)) {
    // Encoded once: a fresh connection has room for it, so the write never waits.
    (void)ipc::WriteLine(conn, shared->refusal);
    return nullptr;
  }

  const int socket = conn.Native();
  const std::uint32_t uid = peer->uid;
  open.handed = true;
  auto job = std::make_unique<Job>(shared, std::move(conn), std::move(*peer), std::move(allowed),
                                   deadline, arrived);
  // Only a request still to come can keep a place while it is read.
  if (!arrived) job->reading = shared->StartReading(uid, socket);
  return job;
}

void Server::Task(Shared& shared, Job& job) {
  const ServerOptions& opt = shared.options;
  sys::Conn& conn = job.conn;
  const Peer& peer = job.peer;
  auto message = ReadMessage(conn);
  const bool kept = job.reading == 0 || shared.DoneReading(peer.uid, job.reading);
  job.reading = 0;
  if (!message || !kept) return;
  // The request counts as the caller's only when every process that wrote it passes the
  // check, and the caller still does now that it is written: a process may connect as one
  // program and write as, or hand the connection to, another.
  bool passes = true;
  for (const auto& writer : message->writers) {
    if (writer.pid != peer.pid) passes = passes && shared.WriterPasses(writer, peer, job.allowed);
  }
  passes = passes && (job.checked_after_write || shared.StillPasses(peer, job.allowed));
  if (!passes) {
    (void)ipc::Write(conn, Reply(opt.build, ipc::kErrApp));
    return;
  }
  auto request = json::Decode<ipc::Request>(message->line);
  if (!request || std::chrono::steady_clock::now() > job.deadline) return;
  if (!shared.Admit(peer.uid)) return;  // closed without a word
  struct Admitted {
    Shared& shared;
    std::uint32_t uid;
    ~Admitted() { shared.Release(uid); }
  } admitted{shared, peer.uid};

  if (request->op == "vault") {
    ipc::State reply = Reply(opt.build);
    if (request->v != 1 || !request->vault || !ipc::ValidVault(*request->vault)) {
      reply.error = ipc::kErrInvalid;
    } else if (auto answer = shared.vault.Do(peer.uid, *request->vault); !answer) {
      reply.error = ipc::kErrVault;
    } else {
      for (auto& [key, value] : *answer) reply.vault.emplace(key, std::move(value));
    }
    (void)ipc::Write(conn, reply);
    return;
  }

  const ipc::State reply = shared.handler.Handle(Caller{peer.uid, peer.pid}, *request);
  conn.SetTimeout(opt.deadline);
  (void)ipc::Write(conn, reply);
  conn.Close();  // the caller reads to the end: it is told at once
}

int Server::InHand(std::uint32_t uid) const {
  std::lock_guard lock(shared_->count_mu);
  const auto it = shared_->count.find(uid);
  return it == shared_->count.end() ? 0 : it->second;
}

int Server::Reading(std::uint32_t uid) const {
  std::lock_guard lock(shared_->count_mu);
  const auto it = shared_->reading.find(uid);
  return it == shared_->reading.end() ? 0 : static_cast<int>(it->second.size());
}

bool Server::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->count_mu);
  return shared_->idle.wait_for(lock, timeout,
                                [&] { return shared_->count.empty() && shared_->open == 0; });
}

}  // namespace macsock
