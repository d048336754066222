// WireGuard configuration: the device's configuration text and a tunnel's interface settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/ip.h"
#include "json/json.h"

namespace proto {

// The interface settings of one tunnel, built afresh for each step.
struct Adapter {
  std::string name;                     // display name; the core names the device itself
  std::int64_t mtu = 0;                 // interface MTU
  std::vector<std::string> addresses;   // prefixes; the first IPv4 one is the core's
  std::vector<std::string> dns;         // IPv4 servers the system uses while up
  std::vector<std::string> routes;      // prefixes routed into the tunnel
  std::vector<std::string> block_leak;  // "allexceptlan" means the kill switch is on

  bool operator==(const Adapter&) const = default;
};

json::Value ToJSON(const Adapter& a);

// Every tunnel routes both halves of each address space into itself, which wins over a
// default route without replacing it, then each DNS server as a host route.
std::vector<std::string> TunnelRoutes(const std::vector<std::string>& dns);
std::vector<std::string> LeakTags(bool kill_switch);

// The WireGuard peer of a connection record.
struct WireGuard {
  std::string address;  // this device's tunnel address, an IPv4 /32
  std::vector<std::string> dns;
  std::int64_t mtu = 0;
  std::string peer_public_key;  // padded standard base64 of 32 bytes
  std::string endpoint;         // "a.b.c.d:port" or "[ipv6]:port"
  std::vector<std::string> allowed_ips;
  std::int64_t persistent_keepalive = 0;  // seconds; 0 is off

  // The body of one "set" operation for the device, given the 32-byte private key;
  // "config not usable" when any field (or the key) is out of rule. The text holds
  // the private key: it is handed to the device and never logged.
  [[nodiscard]] base::Result<std::string> UAPI(std::string_view private_key) const;
  // The interface settings; relies on a validated part.
  [[nodiscard]] proto::Adapter Adapter(const std::string& name, bool kill_switch) const;
  // The endpoint's address (IPv4-mapped written as IPv4); invalid when it does not parse.
  [[nodiscard]] base::Addr Server() const;

  bool operator==(const WireGuard&) const = default;
};

base::Result<void> FromJSON(const json::Value& v, WireGuard& w);

}  // namespace proto
