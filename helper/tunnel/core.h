// The operating-system controls a tunnel session drives: engines, packet filter, routes, DNS.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "proto/ip.h"

namespace tunnel {

struct Counters {
  std::int64_t up = 0;
  std::int64_t down = 0;
  std::int64_t handshake = 0;  // seconds since the epoch of the last WireGuard handshake; 0: none
};

class Core {
 public:
  virtual ~Core() = default;

  // Whether process `pid` still runs as the verified application under user `uid`.
  virtual bool Alive(std::uint32_t pid, const std::string& uid) = 0;
  virtual base::Result<void> Block(bool on) = 0;
  virtual base::Result<void> Gate(bool on) = 0;
  // Replaces the daemon's own routes; `changed` runs when the system's routes change.
  virtual void Routes(std::vector<proto::Prefix> prefixes, std::function<void()> changed) = 0;
  virtual Counters Stats() = 0;
  // Takes the tunnel down; gate and block stay as they are.
  virtual void Stop() = 0;
};

}  // namespace tunnel
