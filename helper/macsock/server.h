// The socket server: accept loop, caller check, per-user cap, "vault" answered here.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ipc/records.h"
#include "macsock/conf.h"
#include "macsock/identity.h"
#include "macsock/listener.h"
#include "macsock/peer.h"
#include "macsock/refusals.h"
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
  // Connections of one user in hand: their request was read and its writers passed the
  // check. A connection over this is closed without a word. Connections whose request had
  // not arrived when they passed have a limit of the same size of their own, where a newer
  // one ends the oldest: a caller that connects and waits never keeps one that writes at
  // once from being served.
  int per_user = 8;
  std::chrono::milliseconds accept_pause{100};
  // Where refusals are logged (rate-limited, see RefusalLog); standard error when not set.
  std::function<void(const std::string&)> log;
  RefusalLog::Limits refusal_limits;
};

// Callers are checked as they are accepted, in order, by a fixed few threads (verifiers),
// without a wait and without a limit that could turn a caller away before its check: a
// refused caller costs the time of its check and holds no place. A verifier that passes a
// caller serves it, while at least the fixed few others go on checking (a fresh one takes
// its place when they would not), and then checks again if a place is free.
class Server {
 public:
  // listener, handler, vault and identity must outlive every connection task (WaitIdle).
  Server(Listener& listener, Handler& handler, Vault& vault, Identity& identity,
         ServerOptions options);

  // Accepts and serves connections until the listener is closed, then returns. Connection
  // tasks still running then are not waited for.
  void Serve();

  // How many connections of user `uid` are in hand: their request passed the check and is
  // being answered.
  int InHand(std::uint32_t uid) const;

  // How many connections of user `uid` passed the check before their request arrived and
  // wait for it.
  int Reading(std::uint32_t uid) const;

  // Waits until no connection task runs, at most `timeout`; true when none does.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  struct Shared;
  struct Job;
  // Accepts and checks callers until the listener closes. A caller that passes it serves
  // itself, first starting another verifier when too few others wait, and then goes on
  // accepting unless enough verifiers wait already.
  static void Verify(const std::shared_ptr<Shared>& shared, std::optional<Acceptor> acceptor);
  // The caller's check; its job when it passed, none when it was refused or dropped.
  static std::unique_ptr<Job> Check(const std::shared_ptr<Shared>& shared, sys::Conn conn);
  // Reads, checks and answers the request of a caller that passed the check.
  static void Task(Shared& shared, Job& job);

  std::shared_ptr<Shared> shared_;
};

}  // namespace macsock
