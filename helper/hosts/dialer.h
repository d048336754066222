// How the daemon's HTTPS connections are made: socket hook, resolver and time limits.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace hosts {

struct Timing {
  std::chrono::milliseconds connect{5000};    // name lookup and TCP connection
  std::chrono::milliseconds handshake{5000};  // TLS handshake, once connected
  std::chrono::milliseconds margin{10000};    // added to a request's timeout for the above
  std::chrono::milliseconds lookup{5000};     // one DNS-over-HTTPS exchange
};

// Runs on every socket before it connects, for example to bind it to the physical
// interface. Arguments: "tcp4", "tcp6", "udp4" or "udp6"; the address it will connect
// to ("192.0.2.1:443", "[2001:db8::1]:443"); the descriptor. An error drops the socket.
using SocketHook =
    std::function<base::Result<void>(std::string_view network, std::string_view address, int fd)>;

// Finds a host name's IP addresses (as text).
using Resolver = std::function<base::Result<std::vector<std::string>>(const base::Context& ctx,
                                                                      const std::string& host)>;

struct Dialer {
  SocketHook hook;    // none: sockets are left as made
  Resolver resolver;  // none: the system's name resolution
  Timing timing;
  // A file of certificate authorities trusted instead of the system's; tests only.
  std::string roots;
  // The port API hosts answer on; tests use their own.
  int port = 443;
};

}  // namespace hosts
