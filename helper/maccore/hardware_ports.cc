/*
 * Answers which hardware port a device belongs to by parsing networksetup's text into a map and
 * serving later lookups from it.
 */
#include "maccore/hardware_ports.h"

namespace maccore {

std::map<std::string, std::string> ParseHardwarePorts(std::string_view listing) {
  constexpr std::string_view kPort = "Hardware Port: ";
  constexpr std::string_view kDevice = "Device: ";
  std::map<std::string, std::string> ports;
  std::string current;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    const std::string_view line = listing.substr(0, end);
    // A last line without a newline gives npos: substr took the rest, and this empties the view so
    // the loop ends.
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
    if (line.starts_with(kPort)) {
      current = line.substr(kPort.size());
    } else if (line.starts_with(kDevice)) {
      ports[std::string(line.substr(kDevice.size()))] = current;
    }
  }
  return ports;
}

std::string HardwarePorts::PortOf(const std::string& device) {
  std::lock_guard lock(mu_);
  if (auto it = cache_.find(device); it != cache_.end()) return it->second;
  // Cleared before the run, so a failed one leaves nothing cached and the next call tries again.
  cache_.clear();
  auto out = runner_.Run(sys::Command{.program = kNetworkSetup, .args = {"-listallhardwareports"}});
  if (!out || !out->Ok()) return "";
  cache_ = ParseHardwarePorts(out->out);
  auto it = cache_.find(device);
  return it == cache_.end() ? "" : it->second;
}

}  // namespace maccore
