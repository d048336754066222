// The control socket: a Unix-domain listener every local user may connect to.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "base/error.h"
#include "sys/conn.h"
#include "sys/paths.h"

namespace macsock {

// The error text of Accept once the listener is closed.
inline constexpr char kErrClosed[] = "use of closed listener";
// The error text of Acceptor::Accept when no connection came within its wait.
inline constexpr char kErrIdle[] = "no connection";

class Listener {
 public:
  Listener(sys::Fd socket, sys::Fd wake, std::filesystem::path path);
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener();

  // Waits for the next connection; fails with kErrClosed once Close has been called.
  // One caller at a time.
  base::Result<sys::Conn> Accept();
  // Waits `ms` unless the listener is closed meanwhile (the pause after a failed accept).
  void Pause(int ms);
  // Removes the socket file and wakes Accept; safe from any thread, more than once.
  void Close();
  [[nodiscard]] bool Closed() const { return closed_.load(); }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  friend class Acceptor;

  // True when a connection waits, false when woken by Close or after the timeout.
  base::Result<bool> Wait(int timeout_ms);
  // A connection that waits, if one does; never blocks.
  base::Result<std::optional<sys::Conn>> Take();

  sys::Fd socket_;
  sys::Fd wake_;  // an eventfd that Close signals
  std::filesystem::path path_;
  std::atomic<bool> closed_{false};
  std::once_flag close_once_;
};

// One thread's wait for connections on a listener, for servers where several threads accept
// at once. Each connection wakes one waiting Acceptor, the one made first among those that
// wait, so that while it is free the same thread takes every caller. Its listener must
// outlive every call of Accept.
class Acceptor {
 public:
  static base::Result<Acceptor> On(Listener& listener);

  // Waits for the next connection; fails with kErrClosed once the listener is closed, and
  // with kErrIdle when none came within `wait`.
  base::Result<sys::Conn> Accept(std::chrono::milliseconds wait);

 private:
  Acceptor(Listener& listener, sys::Fd events) : listener_(&listener), events_(std::move(events)) {}

  Listener* listener_;
  sys::Fd events_;  // an epoll set: the listener, exclusively, and its wake-up
};

// Listens at paths.Socket(): a stale file there is removed first, the socket file gets
// mode 0666, and Close removes it again. Connections carry their writers' credentials
// with every message (SO_PASSCRED).
base::Result<std::unique_ptr<Listener>> Listen(const sys::Paths& paths);

}  // namespace macsock
