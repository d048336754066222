#include "maccore/nft.h"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "base/hex.h"

namespace maccore {
namespace {

constexpr char kLan4[] =
    "{ 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, 224.0.0.0/4, "
    "255.255.255.255 }";
constexpr char kLan6[] = "{ fc00::/7, fe80::/10, ff00::/8 }";

// The rules of our two base chains, built in pf's order.
struct Chains {
  std::string in;
  std::string out;

  void In(std::string_view rule) { in += fmt::format("\t\t{}\n", rule); }
  void Out(std::string_view rule) { out += fmt::format("\t\t{}\n", rule); }
  void Both(std::string_view rule) {
    In(rule);
    Out(rule);
  }

  void LocalServices() {
    Both("meta nfproto ipv4 udp sport 68 udp dport 67 accept");
    Both("meta nfproto ipv4 udp sport 67 udp dport 68 accept");
    Both("meta nfproto ipv6 udp sport 546 udp dport 547 accept");
    Both("meta nfproto ipv6 udp sport 547 udp dport 546 accept");
    Both("icmpv6 type { 130, 131, 132, 133, 134, 135, 136, 137, 143 } accept");
  }
  void NoDnsOff() { Out("meta l4proto { tcp, udp } th dport { 53, 853 } drop"); }
  void LocalNetworks() {
    LocalServices();
    Both(fmt::format("ip daddr {} accept", kLan4));
    Both(fmt::format("ip6 daddr {} accept", kLan6));
    In(fmt::format("ip saddr {} accept", kLan4));
    In(fmt::format("ip6 saddr {} accept", kLan6));
  }
};

// A number of `bits` bits from `bytes`, in hexadecimal, for a raw payload match.
std::string Hex(const std::array<std::uint8_t, 16>& bytes, int bits) {
  return "0x" + base::Hex({reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::size_t>(bits / 8)});
}

// The engine's own flow to its server, named by its exact addresses and ports. It is let out
// by them ahead of the daemon's group, whose match looks up the sending socket under a lock
// on every packet. With the kill switch its packets either way also skip connection tracking,
// and what tracking let in for it (its answers, and the errors about it that ICMP carries,
// such as "too big") is let in by them instead. The errors quote our packet from its IP
// header on: the quoted protocol, destination and ports are matched at their offsets from the
// ICMP header.
struct EngineRules {
  std::string in, out;  // the flow's packets each way, as a match
  std::string accept_in;

  explicit EngineRules(const EngineFlow& e) {
    const auto& s = e.server;
    const bool v4 = s.addr.Is4();
    const std::string ip = v4 ? "ip" : "ip6";
    const std::string addr = s.addr.String();
    const auto line = [](std::string& to, std::string_view rule) {
      to += fmt::format("\t\t{}\n", rule);
    };
    in = fmt::format("{} saddr {} udp sport {} udp dport {}", ip, addr, s.port, e.local_port);
    out = fmt::format("{} daddr {} udp dport {} udp sport {}", ip, addr, s.port, e.local_port);
    line(accept_in, in + " accept");
    if (v4) {
      // ICMP header 8, quoted IPv4 header 20 (ours carries no options).
      line(accept_in, fmt::format("icmp type {{ destination-unreachable, time-exceeded, "
                                  "parameter-problem }} @th,136,8 17 @th,192,32 {} @th,224,16 {} "
                                  "@th,240,16 {} accept",
                                  Hex(s.addr.Bytes(), 32), e.local_port, s.port));
    } else {
      // ICMPv6 header 8, quoted IPv6 header 40 (ours carries no extension headers).
      line(accept_in, fmt::format("icmpv6 type {{ destination-unreachable, packet-too-big, "
                                  "time-exceeded, parameter-problem }} @th,112,8 17 @th,256,128 {} "
                                  "@th,384,16 {} @th,400,16 {} accept",
                                  Hex(s.addr.Bytes(), 128), e.local_port, s.port));
    }
  }
};

std::string Chain(std::string_view name, std::string_view hook, const std::string& rules,
                  std::string_view priority = "filter") {
  return fmt::format("\tchain {} {{\n\t\ttype filter hook {} priority {}; policy accept;\n{}\t}}\n",
                     name, hook, priority, rules);
}

}  // namespace

std::string NftReleaseScript() {
  return fmt::format("table inet {0}\ndelete table inet {0}\n", kNftTable);
}

bool ValidInterfaceName(std::string_view name) {
  if (name.empty() || name.size() > 15) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string NftScript(const Filters& f) {
  if (f.Empty()) return "";
  Chains c;
  const bool tunnel = !f.gate && !f.tun.empty();
  // pf keeps state for what it lets out, so that the answers to allowed connections come back
  // in. Without the kill switch the tunnel's input lets everything in and no state is needed:
  // nothing at all is tracked then.
  const bool tracks = !tunnel || f.kill_switch;
  std::optional<EngineRules> engine;
  if (tunnel && f.engine && f.engine->server.addr.Valid() && f.engine->server.port != 0 &&
      f.engine->local_port != 0) {
    engine.emplace(*f.engine);
  }
  // Where state is kept, the bulk skips the tracker: the tunnel's packets, and the engine's.
  // The output chain runs at raw priority, ahead of the tracker (it needs no state), so that
  // one pass exempts them and lets them out; coming in, a raw chain of its own exempts them.
  const std::string untracked = tracks ? " notrack" : "";
  std::string untracked_in;
  if (tunnel) {
    // The bulk first, each of its packets accepted by the first rule it meets: everything on
    // the tunnel, and the engine's own flow. Only accepts come before them, so the order
    // changes nothing of what passes.
    c.In(fmt::format("iifname \"{}\" accept", f.tun));
    c.Out(fmt::format("oifname \"{}\"{} accept", f.tun, untracked));
    untracked_in = fmt::format("\t\tiifname \"{}\" notrack\n", f.tun);
    if (engine) {
      c.in += engine->accept_in;
      c.Out(engine->out + untracked + " accept");
      untracked_in += fmt::format("\t\t{} notrack\n", engine->in);
    }
  }
  c.In("iifname \"lo\" accept");
  c.Out("oifname \"lo\" accept");
  if (tracks) c.In("ct state established,related accept");
  // The daemon's own sockets, so both engines and its service calls, always pass.
  c.Out(fmt::format("meta l4proto {{ tcp, udp }} meta skgid {} accept", f.gid));
  if (f.gate) {
    c.LocalServices();
  } else if (tunnel) {
    c.NoDnsOff();
    if (f.kill_switch) {
      c.LocalNetworks();
    } else {
      c.Out(fmt::format("ip6 daddr {} accept", kLan6));
      c.Out("meta nfproto ipv6 drop");
      c.Both("accept");
    }
  } else {
    c.NoDnsOff();
    c.LocalNetworks();
  }
  if (f.gate || f.tun.empty() || f.kill_switch) c.Both("drop");
  // A tunnel without the kill switch lets every packet in: no input chain at all then, so
  // that the bulk of a download, the engine's packets and the tunnel's, passes one hook fewer.
  return NftReleaseScript() +
         fmt::format(
             "table inet {} {{\n{}{}{}}}\n", kNftTable,
             tracks && tunnel ? Chain("untracked_in", "prerouting", untracked_in, "raw") : "",
             tracks ? Chain("input", "input", c.in) : "", Chain("output", "output", c.out, "raw"));
}

base::Result<void> Nft::Load(const std::string& script) {
  if (library_ && library_->Run(script)) return {};
  const sys::Command c{
      .program = kNft, .args = {"-f", "-"}, .input = script, .timeout = kFilterToolTimeout};
  auto r = runner_.Run(c);
  if (!r) return std::unexpected(r.error());
  if (!r->Ok()) return base::Fail(sys::Describe(c) + ": " + r->Combined());
  return {};
}

base::Result<void> Nft::Set(const Filters& f) {
  std::lock_guard lock(mu_);
  std::string script = NftScript(f);
  if (script == now_) return {};
  if (script.empty()) {
    (void)Load(NftReleaseScript());
    now_.clear();
    // Sessions are far apart: the library and its cache of the rules would stay in the
    // daemon's memory between them for nothing.
    if (library_) library_->Unload();
    return {};
  }
  // The gate's rules do not name the tunnel.
  if (!f.gate && !f.tun.empty() && !ValidInterfaceName(f.tun)) return base::Fail(kErrPfLoad);
  if (!Load(script)) return base::Fail(kErrPfLoad);
  now_ = std::move(script);
  return {};
}

// Without the lock, like pf's purge, so a forced exit is not stuck behind a hung change.
void Nft::Purge() { (void)Load(NftReleaseScript()); }

}  // namespace maccore
