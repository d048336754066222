// Packet-filter state (kill switch, connect gate, DNS-leak protection) and its owner's seam.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/ip.h"
#include "sys/runner.h"

namespace maccore {

inline constexpr char kErrPfEnable[] = "pf: enable";
inline constexpr char kErrPfLoad[] = "pf: load";

// How long one run of the filter tool may take; the core holds its lock meanwhile.
inline constexpr std::chrono::milliseconds kFilterToolTimeout = std::chrono::seconds(10);

// The packet-filter state wanted now.
// The WireGuard engine's own flow: its server's address and port, its local port.
struct EngineFlow {
  base::AddrPort server;
  std::uint16_t local_port = 0;

  bool operator==(const EngineFlow&) const = default;
};

struct Filters {
  bool gate = false;   // only loopback, the daemon's group and address configuration pass
  bool block = false;  // the kill-switch hold while no tunnel is up: local networks only
  std::string tun;     // the tunnel interface, empty when no tunnel is up
  bool kill_switch = false;
  std::uint32_t gid = 0;  // the daemon's group, whose traffic always passes
  // The engine's flow to its server, let out by its exact addresses and ports. With the kill
  // switch it also skips connection tracking: its answers, and errors about it, are let in by
  // them instead.
  std::optional<EngineFlow> engine;

  [[nodiscard]] bool Empty() const { return !gate && !block && tun.empty(); }
  bool operator==(const Filters&) const = default;
};

// Owns the system's packet filter for this process. Set and Purge are safe from any thread;
// the core calls Set while holding its own lock (order: core, then the filter).
class PacketFilter {
 public:
  virtual ~PacketFilter() = default;
  // Makes the filter enforce `f`; the empty state releases it altogether. Fails with
  // kErrPfEnable or kErrPfLoad and then leaves the rules in force as they were.
  virtual base::Result<void> Set(const Filters& f) = 0;
  // Removes our rules whoever loaded them (leftovers of an earlier process); never fails.
  virtual void Purge() = 0;
};

// The implementation of this platform: pfctl on macOS, nftables elsewhere. `in_process`:
// nftables rules are loaded through the system's library where it is present, in the
// calling thread's network namespace, rather than by running nft through `runner`.
std::unique_ptr<PacketFilter> NewPacketFilter(sys::Runner& runner, bool in_process = false);

}  // namespace maccore
