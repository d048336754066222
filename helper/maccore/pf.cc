#include "maccore/pf.h"

#include <cctype>

#include <fmt/format.h>

namespace maccore {
namespace {

constexpr char kLan[] =
    "{ 10.0.0.0/8 172.16.0.0/12 192.168.0.0/16 169.254.0.0/16 224.0.0.0/4 "
    "255.255.255.255/32 fc00::/7 fe80::/10 ff00::/8 }";

// DHCP, DHCPv6, and IPv6 neighbour and router discovery with multicast listener messages:
// what a machine needs to keep its addresses while everything else is held back.
constexpr char kLocalServices[] =
    "pass quick inet proto udp from any port 68 to any port 67\n"
    "pass quick inet proto udp from any port 67 to any port 68\n"
    "pass quick inet6 proto udp from any port 546 to any port 547\n"
    "pass quick inet6 proto udp from any port 547 to any port 546\n"
    "pass quick inet6 proto icmp6 all icmp6-type { 130 131 132 133 134 135 136 137 143 }\n";

constexpr char kNoDnsOff[] = "block drop out quick proto { tcp udp } to any port { 53 853 }\n";

}  // namespace

std::string Rules(const Filters& f) {
  if (f.Empty()) return "";
  std::string t = "pass quick on lo0 all\n";
  // The daemon's own sockets, so both engines and its service calls, always pass.
  t += fmt::format("pass out quick proto {{ tcp udp }} all group {}\n", f.gid);
  const auto local_networks = [&] {
    t += kLocalServices;
    t += fmt::format("pass quick to {}\n", kLan);
    t += fmt::format("pass in quick from {}\n", kLan);
  };
  if (f.gate) {
    t += kLocalServices;
  } else if (!f.tun.empty()) {
    t += fmt::format("pass quick on {} all\n", f.tun);
    t += kNoDnsOff;
    if (!f.kill_switch) {
      t += "pass out quick inet6 to { fc00::/7 fe80::/10 ff00::/8 }\n";
      t += "block drop out quick inet6 all\n";
      t += "pass quick all\n";
      return t;
    }
    local_networks();
  } else {
    t += kNoDnsOff;
    local_networks();
  }
  t += "block drop quick all\n";
  return t;
}

std::string TokenOf(std::string_view output) {
  constexpr std::string_view kMark = "Token : ";
  for (auto at = output.find(kMark); at != std::string_view::npos;
       at = output.find(kMark, at + 1)) {
    const auto start = at + kMark.size();
    auto end = start;
    while (end < output.size() && std::isdigit(static_cast<unsigned char>(output[end])) != 0) {
      ++end;
    }
    if (end > start) return std::string(output.substr(start, end - start));
  }
  return "";
}

base::Result<std::string> Pf::Pfctl(std::string input, std::vector<std::string> args) {
  sys::Command c{.program = kPfctl, .args = std::move(args), .timeout = kFilterToolTimeout};
  if (!input.empty()) c.input = std::move(input);
  auto r = runner_.Run(c);
  if (!r) return std::unexpected(r.error());
  if (!r->Ok()) return base::Fail(sys::Describe(c) + ": " + r->Combined());
  return r->Combined();
}

base::Result<void> Pf::Set(const Filters& f) {
  std::lock_guard lock(mu_);
  std::string text = Rules(f);
  // A first load that failed leaves a token with an empty anchor; letting go must still
  // release it, or pf stays enabled on our account.
  if (text == now_ && (!text.empty() || token_.empty())) return {};
  if (text.empty()) {
    Flush();
    if (!token_.empty()) {
      (void)Pfctl("", {"-X", token_});
      token_.clear();
    }
    now_.clear();
    return {};
  }
  if (token_.empty()) {
    auto out = Pfctl("", {"-E"});
    std::string token = out ? TokenOf(*out) : "";
    if (token.empty()) return base::Fail(kErrPfEnable);
    token_ = std::move(token);
  }
  if (!Pfctl(text, {"-a", kAnchor, "-f", "-"})) return base::Fail(kErrPfLoad);
  now_ = std::move(text);
  return {};
}

void Pf::Flush() { (void)Pfctl("", {"-a", kAnchor, "-F", "rules"}); }

// Runs without the lock, so a purge at a forced exit is not stuck behind a hung change. An
// enable token taken by an earlier process is not released: no process keeps it.
void Pf::Purge() { Flush(); }

}  // namespace maccore
