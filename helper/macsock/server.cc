#include "macsock/server.h"

#include <fmt/format.h>
#include <iostream>
#include <optional>
#include <utility>

#include "base/workers.h"
#include "ipc/framing.h"
#include "macsock/message.h"

namespace macsock {
namespace {

// Connections are served on threads that wait this long for the next one, so a client that
// asks for the state every few seconds never pays for starting a thread.
constexpr std::chrono::seconds kWorkerLinger{30};
constexpr std::size_t kWorkersKept = 4;
// Threads kept waiting in accept while no caller comes: with two, a caller that follows
// another finds one there even while the other is still answering.
constexpr int kAcceptorsKept = 2;
// A caller writes its request right after connecting: waiting this long for it spares a
// second look at the caller; a silent one is checked without it.
constexpr std::chrono::milliseconds kRequestMoment{1};

}  // namespace

struct Server::Shared {
  Listener& listener;
  Handler& handler;
  Vault& vault;
  Identity& identity;
  const ServerOptions options;

  // Workers wait in accept together (acceptors); the kernel wakes one per connection, which
  // serves that caller itself, so no hand-over lies between the accept and the reply. The
  // one that leaves none waiting starts another first, and a worker done with its caller
  // waits again unless enough others do.
  base::Workers workers{kWorkerLinger, kWorkersKept};
  std::mutex accept_mu;  // guards waiting and closed
  std::condition_variable closed_cv;
  int waiting = 0;      // acceptors inside the listener's calls
  bool closed = false;  // an acceptor saw the listener closed: none enters it again

  // An acceptor is about to wait; false when the listener may no longer be used, or when
  // (`spare`) enough others wait already.
  bool EnterListener(bool spare) {
    std::lock_guard lock(accept_mu);
    if (closed || (spare && waiting >= kAcceptorsKept)) return false;
    ++waiting;
    return true;
  }
  // An acceptor left the listener; how many others still wait in it.
  int LeaveListener(bool saw_closed) {
    std::lock_guard lock(accept_mu);
    --waiting;
    if (saw_closed) closed = true;
    if (closed && waiting == 0) closed_cv.notify_all();
    return waiting;
  }

  std::mutex allowed_mu;  // guards allowed, which development mode refreshes
  Allowed allowed;

  std::mutex count_mu;  // guards count and checking; held only to read and change them
  std::condition_variable idle;
  std::map<std::uint32_t, int> count;     // connections in hand per user; no entry for none
  std::map<std::uint32_t, int> checking;  // connections being checked per user, likewise

  static void Lower(std::map<std::uint32_t, int>& counts, std::uint32_t uid) {
    if (auto it = counts.find(uid); it != counts.end() && --it->second <= 0) counts.erase(it);
  }
  static bool Raise(std::map<std::uint32_t, int>& counts, std::uint32_t uid, int cap) {
    if (auto it = counts.find(uid); it != counts.end() && it->second >= cap) return false;
    if (cap <= 0) return false;
    ++counts[uid];
    return true;
  }

  bool BeginCheck(std::uint32_t uid) {
    std::lock_guard lock(count_mu);
    return Raise(checking, uid, options.per_user);
  }
  void EndCheck(std::uint32_t uid) {
    std::lock_guard lock(count_mu);
    Lower(checking, uid);
    idle.notify_all();
  }
  // A connection that passed the check moves into the user's count; false when the user
  // already has all the connections in hand it may have.
  bool Admit(std::uint32_t uid) {
    std::lock_guard lock(count_mu);
    Lower(checking, uid);
    const bool admitted = Raise(count, uid, options.per_user);
    if (!admitted) idle.notify_all();
    return admitted;
  }
  void Release(std::uint32_t uid) {
    std::lock_guard lock(count_mu);
    Lower(count, uid);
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
    options.log(
        fmt::format("refused: path {}, cdhash {}, flags {:#x}", path_ok, hash_ok, who.status));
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

namespace {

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

}  // namespace

Server::Server(Listener& listener, Handler& handler, Vault& vault, Identity& identity,
               ServerOptions options)
    : shared_(std::make_shared<Shared>(listener, handler, vault, identity,
                                       WithLog(std::move(options)))) {
  shared_->allowed = shared_->options.allowed;
}

void Server::Serve() {
  if (!shared_->workers.Run([shared = shared_] { Accept(shared, false); })) {
    Accept(shared_, false);
  }
  {
    std::unique_lock lock(shared_->accept_mu);
    shared_->closed_cv.wait(lock, [&] { return shared_->closed && shared_->waiting == 0; });
  }
  shared_->workers.Stop();
}

void Server::Accept(const std::shared_ptr<Shared>& shared, bool spare) {
  Listener& listener = shared->listener;
  std::optional<Acceptor> acceptor;
  // Once out of the listener's calls with `closed` seen, the listener may be gone.
  while (shared->EnterListener(spare)) {
    if (!acceptor) {
      if (auto made = Acceptor::On(listener); made) acceptor.emplace(std::move(*made));
    }
    base::Result<sys::Conn> conn = base::Fail("accept: no wait set");
    if (acceptor) conn = acceptor->Accept(kWorkerLinger);
    const bool closed = !conn && listener.Closed();
    const bool idle = !conn && !closed && conn.error().text == kErrIdle;
    if (!conn && !closed && !idle) {
      listener.Pause(static_cast<int>(shared->options.accept_pause.count()));
    }
    const int others = shared->LeaveListener(closed);
    spare = false;
    if (closed || (idle && others > 0)) return;  // an idle one ends while another waits
    if (!conn) continue;

    auto peer = PeerOf(*conn, shared->identity);
    if (!peer) continue;                           // closed without a word
    if (!shared->BeginCheck(peer->uid)) continue;  // likewise
    if (others == 0 && !shared->workers.Run([shared] { Accept(shared, false); })) {
      // No thread to accept on: this one goes on accepting, and drops this caller.
      shared->EndCheck(peer->uid);
      continue;
    }
    Task(shared, std::move(*conn), std::move(*peer));
    spare = true;
  }
}

int Server::InHand(std::uint32_t uid) const {
  std::lock_guard lock(shared_->count_mu);
  const auto it = shared_->count.find(uid);
  return it == shared_->count.end() ? 0 : it->second;
}

bool Server::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->count_mu);
  return shared_->idle.wait_for(
      lock, timeout, [&] { return shared_->count.empty() && shared_->checking.empty(); });
}

void Server::Task(const std::shared_ptr<Shared>& shared, sys::Conn conn, Peer peer) {
  const ServerOptions& opt = shared->options;
  struct Done {
    Shared& shared;
    sys::Conn& conn;
    std::uint32_t uid;
    bool admitted = false;
    bool checking = true;
    ~Done() {
      conn.Close();
      if (checking) shared.EndCheck(uid);
      if (admitted) shared.Release(uid);
    }
  } done{*shared, conn, peer.uid};

  const auto deadline = std::chrono::steady_clock::now() + opt.deadline;
  conn.SetDeadline(deadline);
  // The caller is checked before its request is read: a refused caller costs no decoding,
  // and holds none of its user's places. When the whole request has arrived, as it usually
  // has or does within a moment of the connection, this one look is also after the request
  // was written, and is the only one.
  const bool arrived = Arrived(conn, kRequestMoment);
  peer.Sign(shared->identity);
  const Allowed allowed = shared->AllowedFor(peer);
  if (!shared->Passes(peer, allowed)) {
    (void)ipc::Write(conn, Reply(opt.build, ipc::kErrApp));
    return;
  }
  done.checking = false;
  if (!shared->Admit(peer.uid)) return;
  done.admitted = true;
  Serve(*shared, conn, peer, allowed, deadline, arrived);
}

void Server::Serve(Shared& shared, sys::Conn& conn, const Peer& peer, const Allowed& allowed,
                   std::chrono::steady_clock::time_point deadline, bool checked_after_write) {
  const ServerOptions& opt = shared.options;
  auto message = ReadMessage(conn);
  if (!message) return;
  // The request counts as the caller's only when every process that wrote it passes the
  // check, and the caller still does now that it is written: a process may connect as one
  // program and write as, or hand the connection to, another.
  bool passes = true;
  for (const auto& writer : message->writers) {
    if (writer.pid != peer.pid) passes = passes && shared.WriterPasses(writer, peer, allowed);
  }
  passes = passes && (checked_after_write || shared.StillPasses(peer, allowed));
  if (!passes) {
    (void)ipc::Write(conn, Reply(opt.build, ipc::kErrApp));
    return;
  }
  auto request = json::Decode<ipc::Request>(message->line);
  if (!request || std::chrono::steady_clock::now() > deadline) return;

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

}  // namespace macsock
