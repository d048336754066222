// Hands a connection made through the proxy engine to an HTTP client that connects by itself:
// a private listening socket whose one connection from this process is joined to the engine's.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "base/error.h"
#include "sys/conn.h"

namespace tolvocore {

class Relay {
 public:
  // Listens on a fresh abstract Unix-domain socket (of the calling thread's network namespace)
  // and carries bytes both ways between the first connection that this process makes to it and
  // `upstream`, each direction until its end. Connections from other processes are refused.
  static base::Result<std::unique_ptr<Relay>> Start(sys::Fd upstream);
  // Ends the relay and closes both connections.
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // The socket's abstract name, without its leading NUL.
  [[nodiscard]] const std::string& Name() const { return name_; }

 private:
  Relay(sys::Fd listener, sys::Fd upstream, sys::Fd wake, std::string name);
  void Run();
  // Moves bytes between `client` and the upstream connection until both directions have
  // ended, one fails, or the relay is ended.
  void Pump(int client);

  sys::Fd listener_;
  sys::Fd upstream_;
  sys::Fd wake_;  // an eventfd: readable once the relay is to end
  std::string name_;
  std::thread thread_;
};

}  // namespace tolvocore
