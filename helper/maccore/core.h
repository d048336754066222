// The tunnel core: the one object through which the session touches the system — engines on a
// fresh tunnel interface, the packet filter, the daemon's routes, the DNS override, counters,
// probes and the two HTTP senders.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "maccore/dns.h"
#include "maccore/packet_filter.h"
#include "maccore/routes.h"
#include "sys/route_table.h"
#include "tolvocore/engines.h"
#include "tunnel/core.h"

namespace maccore {

inline constexpr char kErrIPv4[] = "maccore: an IPv4 address";
inline constexpr char kErrNoIPv4[] = "maccore: no IPv4 address";
inline constexpr char kErrNothingRuns[] = "nothing runs";
inline constexpr char kErrNoDNS[] = "maccore: no DNS server";

struct CoreParts {
  std::uint32_t gid = 0;
  // Whether a process still runs as the verified application; may be empty.
  std::function<bool(std::uint32_t pid, const std::string& uid)> is_app;
  PacketFilter& filter;
  Dns& dns;
  Routes& routes;
  sys::RouteTable& table;
  tolvocore::Engines& engines;
  // A file of certificate authorities trusted instead of the system's; tests only.
  std::string roots;
  // Whether an interface is wireless; by default from /sys/class/net.
  std::function<bool(const std::string& device)> wireless;
};

class Core : public tunnel::Core {
 public:
  explicit Core(CoreParts parts);

  bool Adapter() override;
  bool Alive(std::uint32_t pid, const std::string& uid) override;
  base::Result<void> Block(bool on) override;
  base::Result<void> Gate(bool on) override;
  std::pair<std::string, bool> Interface() override;
  hosts::Sender Outside() override;
  base::Result<void> Probe(const base::Context& ctx, const std::string& host) override;
  void Routes(std::vector<base::Prefix> prefixes, std::function<void()> changed) override;
  base::Result<void> StartWireGuard(const std::string& text,
                                    const proto::Adapter& adapter) override;
  base::Result<void> StartXray(const proto::Xray& part, const proto::Adapter& adapter) override;
  tunnel::Counters Stats() override;
  void Stop() override;
  hosts::Sender Through() override;
  void Close() override;

 private:
  base::Result<void> up(const std::string& device, const base::Addr& router,
                        const proto::Adapter& adapter);
  base::Result<void> ApplyLocked();  // mu_ held

  CoreParts parts_;
  // Guards the fields below and serialises filter changes; taken before the filter's lock.
  std::mutex mu_;
  std::string running_;  // "", "wireguard" or "xray"
  std::string dns_addr_;
  Filters f_;
};

// The point-to-point peer of a /32 tunnel address: 10.66.0.7/32 gives 10.66.0.6/31.
base::Result<std::string> Ptp(const std::string& prefix);

// The WireGuard device's interface `name` for `adapter`: the point-to-point peer of its first
// IPv4 address (kErrIPv4 when there is none) and the adapter's routes, less a host route to that
// peer, which would send the tunnel's own traffic into the tunnel. kErrNoDNS without a DNS
// server, as the tunnel's name lookups have nowhere else to go.
base::Result<tolvocore::TunSettings> WireGuardSettings(const std::string& name,
                                                       const proto::Adapter& adapter);

// Milliseconds left before the context's deadline: 5000 without one, at least 1.
std::int64_t Millis(const base::Context& ctx);

// The address after `a` (IPv4); none past 255.255.255.255.
std::optional<base::Addr> Next(const base::Addr& a);

}  // namespace maccore
