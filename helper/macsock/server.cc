#include "macsock/server.h"

#include <fmt/format.h>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

#include "ipc/framing.h"

namespace macsock {

struct Server::Shared {
  Handler& handler;
  Vault& vault;
  Identity& identity;
  const ServerOptions options;

  std::mutex allowed_mu;  // guards allowed, which development mode refreshes
  Allowed allowed;

  std::mutex count_mu;  // guards count; held only to read and change it
  std::condition_variable idle;
  std::map<std::uint32_t, int> count;  // connections in hand per user; no entry for none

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
    : listener_(listener),
      shared_(std::make_shared<Shared>(handler, vault, identity, WithLog(std::move(options)))) {
  shared_->allowed = shared_->options.allowed;
}

void Server::Serve() {
  for (;;) {
    auto conn = listener_.Accept();
    if (!conn) {
      if (listener_.Closed()) return;
      listener_.Pause(static_cast<int>(shared_->options.accept_pause.count()));
      continue;
    }
    auto peer = PeerOf(*conn, shared_->identity);
    if (!peer) continue;  // closed without a word
    {
      std::lock_guard lock(shared_->count_mu);
      int& n = shared_->count[peer->uid];
      if (n >= shared_->options.per_user) continue;
      ++n;
    }
    const std::uint32_t uid = peer->uid;
    try {
      std::thread(Task, shared_, std::move(*conn), std::move(*peer)).detach();
    } catch (const std::system_error&) {
      shared_->Release(uid);
    }
  }
}

bool Server::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->count_mu);
  return shared_->idle.wait_for(lock, timeout, [&] { return shared_->count.empty(); });
}

void Server::Task(const std::shared_ptr<Shared>& shared, sys::Conn conn, Peer peer) {
  const ServerOptions& opt = shared->options;
  struct Done {
    Shared& shared;
    sys::Conn& conn;
    std::uint32_t uid;
    ~Done() {
      conn.Close();
      shared.Release(uid);
    }
  } done{*shared, conn, peer.uid};

  conn.SetTimeout(opt.deadline);
  peer.Sign(shared->identity);
  ipc::Request request;
  if (!ipc::Read(conn, request)) return;

  const Allowed allowed = shared->AllowedFor(peer);
  const bool path_ok = peer.path == allowed.exe;
  const bool hash_ok = peer.cdhash == allowed.cdhash;
  if (!path_ok || !hash_ok || !peer.Trusted(opt.development)) {
    opt.log(fmt::format("refused: path {}, cdhash {}, flags {:#x}", path_ok, hash_ok, peer.status));
    (void)ipc::Write(conn, Reply(opt.build, ipc::kErrApp));
    return;
  }

  if (request.op == "vault") {
    ipc::State reply = Reply(opt.build);
    if (request.v != 1 || !request.vault || !ipc::ValidVault(*request.vault)) {
      reply.error = ipc::kErrInvalid;
    } else if (auto answer = shared->vault.Do(peer.uid, *request.vault); !answer) {
      reply.error = ipc::kErrVault;
    } else {
      for (auto& [key, value] : *answer) reply.vault.emplace(key, std::move(value));
    }
    (void)ipc::Write(conn, reply);
    return;
  }

  const ipc::State reply = shared->handler.Handle(Caller{peer.uid, peer.pid}, request);
  conn.SetTimeout(opt.deadline);
  (void)ipc::Write(conn, reply);
}

}  // namespace macsock
