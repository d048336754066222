// The macOS hardware port behind a network device ("Wi-Fi", "Ethernet", ...), from
// networksetup's listing, kept for the life of the process.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "sys/runner.h"

namespace maccore {

inline constexpr char kNetworkSetup[] = "/usr/sbin/networksetup";
inline constexpr char kWiFiPort[] = "Wi-Fi";

// Device name to hardware port name, from the text of "networksetup
// -listallhardwareports": a "Hardware Port: " line names the port of the "Device: "
// lines after it (the empty text before the first port line).
std::map<std::string, std::string> ParseHardwarePorts(std::string_view listing);

// The daemon keeps one for the process. Safe to use from several threads at once.
class HardwarePorts {
 public:
  explicit HardwarePorts(sys::Runner& runner) : runner_(runner) {}

  // The hardware port name of `device`; the empty text when the listing lacks it or
  // networksetup fails. A device not in the cache drops it and lists the ports again,
  // so one missing from the listing costs a run on every call.
  std::string PortOf(const std::string& device);

  // Whether the device is the Wi-Fi port.
  bool Wireless(const std::string& device) { return PortOf(device) == kWiFiPort; }

 private:
  sys::Runner& runner_;
  std::mutex mu_;  // guards cache_; held while networksetup runs
  std::map<std::string, std::string> cache_;
};

}  // namespace maccore
