// The control socket: a Unix-domain listener every local user may connect to.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/error.h"
#include "sys/conn.h"
#include "sys/paths.h"

namespace macsock {

// The error text of Accept once the listener is closed.
inline constexpr char kErrClosed[] = "use of closed listener";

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
  // True when a connection waits, false when woken by Close or after the timeout.
  base::Result<bool> Wait(int timeout_ms);

  sys::Fd socket_;
  sys::Fd wake_;  // an eventfd that Close signals
  std::filesystem::path path_;
  std::atomic<bool> closed_{false};
  std::once_flag close_once_;
};

// Listens at paths.Socket(): a stale file there is removed first, the socket file gets
// mode 0666, and Close removes it again. Connections carry their writers' credentials
// with every message (SO_PASSCRED).
base::Result<std::unique_ptr<Listener>> Listen(const sys::Paths& paths);

}  // namespace macsock
