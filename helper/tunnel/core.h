// The operating-system controls a tunnel session drives: engines, packet filter, routes, DNS.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/ip.h"
#include "hosts/request.h"
#include "proto/wireguard.h"
#include "proto/xray.h"

namespace tunnel {

struct Counters {
  std::int64_t up = 0;
  std::int64_t down = 0;
  std::int64_t handshake = 0;  // seconds since the epoch of the last WireGuard handshake; 0: none
};

// Every method is safe to call from any thread.
class Core {
 public:
  virtual ~Core() = default;

  // Whether the running engine's tunnel interface exists, is up and carries its route.
  virtual bool Adapter() = 0;
  // Whether process `pid` still runs as the verified application under user `uid`.
  virtual bool Alive(std::uint32_t pid, const std::string& uid) = 0;
  virtual base::Result<void> Block(bool on) = 0;
  virtual base::Result<void> Gate(bool on) = 0;
  // The physical network: ("wifi", true), ("other", true), or ("other", false)
  // when there is no physical default route.
  virtual std::pair<std::string, bool> Interface() = 0;
  // A sender whose requests leave by the physical interface, outside the tunnel.
  virtual hosts::Sender Outside() = 0;
  // Whether a TLS connection to the host's port 443 succeeds through the tunnel.
  virtual base::Result<void> Probe(const base::Context& ctx, const std::string& host) = 0;
  // Replaces the daemon's own routes; `changed` runs when the system's routes change.
  virtual void Routes(std::vector<base::Prefix> prefixes, std::function<void()> changed) = 0;
  // `text` holds the device's private key: it is never logged.
  virtual base::Result<void> StartWireGuard(const std::string& text,
                                            const proto::Adapter& adapter) = 0;
  virtual base::Result<void> StartXray(const proto::Xray& part, const proto::Adapter& adapter) = 0;
  virtual Counters Stats() = 0;
  // Takes the tunnel down; gate and block stay as they are.
  virtual void Stop() = 0;
  // A sender whose requests travel inside the tunnel.
  virtual hosts::Sender Through() = 0;
  // At daemon exit: the tunnel, the routes and the packet filter are released. The
  // session never calls it.
  virtual void Close() {}
};

}  // namespace tunnel
