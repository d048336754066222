// The socket server: accept loop, caller check, per-user cap, "vault" answered here.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/records.h"
#include "macsock/conf.h"
#include "macsock/identity.h"
#include "macsock/listener.h"
#include "macsock/peer.h"
#include "macsock/vault.h"

namespace macsock {

// A verified caller as the session sees it.
struct Caller {
  std::uint32_t uid = 0;
  std::uint32_t pid = 0;

  // The user id in decimal, as the session keys its owner.
  [[nodiscard]] std::string User() const { return std::to_string(uid); }
};

// Answers every op but "vault" for a verified caller. Several connection tasks may call
// it at once; it may take long (a start waits for the previous session to end).
class Handler {
 public:
  virtual ~Handler() = default;
  virtual ipc::State Handle(const Caller& caller, const ipc::Request& request) = 0;
};

struct ServerOptions {
  Allowed allowed;
  // Development mode: debuggable builds pass, and the allowed hash is read again from
  // the file whenever the allowed executable calls, so a rebuilt app needs no restart.
  bool development = false;
  std::string build;
  // Checking the caller, reading and decoding its request must finish within this, and
  // later writing the reply.
  std::chrono::milliseconds deadline{2000};
  // Connections of one user in hand once they passed the check; those still being checked
  // have a cap of the same size of their own, so that a caller who fails never takes the
  // place of one who passes.
  int per_user = 8;
  std::chrono::milliseconds accept_pause{100};
  // Where refusals are logged; standard error when not set.
  std::function<void(const std::string&)> log;
};

class Server {
 public:
  // listener, handler, vault and identity must outlive every connection task (WaitIdle).
  Server(Listener& listener, Handler& handler, Vault& vault, Identity& identity,
         ServerOptions options);

  // Accepts and serves connections until the listener is closed, then returns. Connection
  // tasks still running then are not waited for.
  void Serve();

  // How many connections of user `uid` are in hand: they passed the check and are not done.
  int InHand(std::uint32_t uid) const;

  // Waits until no connection task runs, at most `timeout`; true when none does.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  struct Shared;
  // Accepts and serves callers until the listener closes, or until this worker is not
  // needed: it waited the accept timeout in vain while another waits too, or (`spare`,
  // after serving) enough others wait.
  static void Accept(const std::shared_ptr<Shared>& shared, bool spare);
  static void Task(const std::shared_ptr<Shared>& shared, sys::Conn conn, Peer peer);
  // Reads, checks and answers the request of a caller that passed the check;
  // `checked_after_write`: that check came after the whole request had arrived.
  static void Serve(Shared& shared, sys::Conn& conn, const Peer& peer, const Allowed& allowed,
                    std::chrono::steady_clock::time_point deadline, bool checked_after_write);

  std::shared_ptr<Shared> shared_;
};

}  // namespace macsock
