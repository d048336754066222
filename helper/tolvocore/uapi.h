// The WireGuard device's configuration socket: one "set" or "get" operation per exchange, and
// the traffic counters read from a "get".
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/ip.h"
#include "sys/conn.h"

namespace tolvocore {

// The longest answer read from a device; a few peers take a few hundred bytes.
inline constexpr std::size_t kMaxUapiAnswer = 1 << 20;

// Connects to the configuration socket at `path` when process `owner` listens there: a socket
// of the same name may belong to another device (the folder is shared by every network
// namespace), which must never get our configuration.
base::Result<sys::Conn> UapiConnect(const std::filesystem::path& path, pid_t owner);

// Applies `text` (key=value lines, no blank line) with one "set" operation. The text holds the
// private key: it goes to the device only and appears in no error.
base::Result<void> UapiSet(sys::Conn& conn, std::string_view text, std::chrono::milliseconds limit);
// The device's configuration with one "get" operation: key=value lines, without the closing
// "errno=0". It holds the private key too; the caller wipes it when done.
base::Result<std::string> UapiGet(sys::Conn& conn, std::chrono::milliseconds limit);

struct WgCounters {
  std::int64_t up = 0;         // bytes sent, over every peer
  std::int64_t down = 0;       // bytes received, over every peer
  std::int64_t handshake = 0;  // seconds since the epoch of the latest handshake; 0: none

  bool operator==(const WgCounters&) const = default;
};

// Sums "tx_bytes=" and "rx_bytes=" over the lines and takes the largest
// "last_handshake_time_sec="; a number that does not read as a non-negative decimal counts as
// 0, and sums stop at the largest 64-bit value.
WgCounters ParseWGStats(std::string_view text);

// The device's own flow to its one peer: the peer's endpoint and the device's listening port.
struct WgFlow {
  base::AddrPort server;
  std::uint16_t local_port = 0;

  bool operator==(const WgFlow&) const = default;
};

// The flow from "listen_port=" and the one peer's "endpoint="; none without a listening
// port, or unless exactly one endpoint reads as an address and port.
std::optional<WgFlow> ParseWGFlow(std::string_view text);

// Overwrites `text` before it is freed (it may hold a private key).
void Wipe(std::string& text);

}  // namespace tolvocore
