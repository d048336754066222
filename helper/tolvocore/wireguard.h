// The userspace WireGuard device: a wireguard-go process supervised by the daemon, configured
// over its socket, on a TUN interface whose MTU, addresses and routes the daemon sets.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/ip.h"
#include "sys/child.h"

namespace tolvocore {

// The interface a tunnel runs on.
struct TunSettings {
  std::string name;
  std::int64_t mtu = 0;
  // Gateway prefixes, the tunnel's far end with the prefix length (see InterfaceAddress).
  std::vector<std::string> addresses;
  // Prefixes routed into the interface.
  std::vector<std::string> routes;
};

// The address the interface takes for a gateway prefix: the address after the gateway, which
// is this end of a point-to-point link (10.66.0.6/31 gives 10.66.0.7/31); the gateway's own
// address when the prefix holds no address after it (fd00:c4d2::2/128). None for a text that
// is no prefix.
std::optional<base::Prefix> InterfaceAddress(std::string_view gateway);

// A name wireguard-go takes as an interface name, not as an option: 1 to 15 letters, digits
// and "_.-", not beginning with "-".
bool ValidInterfaceName(std::string_view name);

struct WireGuardOptions {
  std::string program = "/usr/bin/wireguard-go";
  // Where wireguard-go puts its configuration sockets; shared by all network namespaces.
  std::filesystem::path sockets = "/var/run/wireguard";
  // The group the device runs under (the packet filter passes that group's traffic); none:
  // the daemon's own, which the child inherits.
  std::optional<gid_t> gid;
  // The device's own log level: errors only, or everything.
  bool verbose = false;
  std::chrono::milliseconds ready{5000};     // for the device to open its socket
  std::chrono::milliseconds exchange{2000};  // one configuration exchange
  std::chrono::milliseconds grace{2000};     // for the device to end when asked
  // Each line the device writes, and its end; none: standard error.
  std::function<void(std::string_view line)> log;
};

class WireGuardDevice {
 public:
  // Starts wireguard-go for the interface, applies `text` with one set operation, then sets
  // the interface's MTU, addresses, up flag and routes, in that order (routes of a family the
  // interface cannot carry fail the start). A failed start leaves no process, interface or
  // socket behind. Runs in the calling thread's network namespace.
  static base::Result<std::unique_ptr<WireGuardDevice>> Start(const WireGuardOptions& options,
                                                              const std::string& text,
                                                              const TunSettings& settings);
  ~WireGuardDevice();
  WireGuardDevice(const WireGuardDevice&) = delete;
  WireGuardDevice& operator=(const WireGuardDevice&) = delete;

  // The configuration with one get operation; it holds the private key.
  base::Result<std::string> Get();
  // Whether the process still runs; one that died is noticed (and logged) at once.
  [[nodiscard]] bool Alive() const;
  // Ends the process and removes the interface and the socket. Later calls do nothing.
  void Close();

 private:
  WireGuardDevice(WireGuardOptions options, std::string name);

  WireGuardOptions options_;
  std::string name_;
  std::filesystem::path socket_;
  int index_ = 0;  // the interface, once found
  std::unique_ptr<sys::Child> child_;
};

}  // namespace tolvocore
