/*
 * Turns the WireGuard part of a connection record into the two things a tunnel needs: the text
 * that configures the device and the settings of its network interface. FromJSON only fills the
 * fields; UAPI checks them and returns either a complete text or an error. Adapter checks nothing
 * itself. TunnelRoutes and LeakTags are shared with the Xray tunnel.
 */
#include "proto/wireguard.h"

#include "common/base64.h"
#include "proto/connect.h"

namespace proto {
namespace {

constexpr std::int64_t kMinMTU = 576;
constexpr std::int64_t kMaxMTU = 1500;
constexpr std::int64_t kMaxKeepalive = 600;
constexpr std::size_t kMaxAllowedIPs = 16;

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xAB would be negative and index outside the digits; as
    // unsigned it gives "ab".
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

}  // namespace

json::Value ToJSON(const Adapter& a) {
  return json::Writer{}
      .Text("name", a.name)
      .Int("mtu", a.mtu)
      .TextList("addresses", a.addresses)
      .TextList("dns", a.dns)
      .TextList("routes", a.routes)
      .TextList("blockLeak", a.block_leak)
      .Take();
}

std::vector<std::string> TunnelRoutes(const std::vector<std::string>& dns) {
  std::vector<std::string> routes{"0.0.0.0/1", "128.0.0.0/1", "::/1", "8000::/1"};
  // The /32 makes a host route for an IPv4 server, the only family the DNS list holds.
  for (const auto& server : dns) routes.push_back(server + "/32");
  return routes;
}

std::vector<std::string> LeakTags(bool kill_switch) {
  if (kill_switch) return {"allexceptlan"};
  return {"dns", "misconfigtun"};
}

base::Result<std::string> WireGuard::UAPI(std::string_view private_key) const {
  // The record has the peer key as base64, while the private key arrives as raw bytes. Both have
  // to be 32 bytes, as the device takes them in hex.
  auto peer = Key32(peer_public_key);
  if (!peer || private_key.size() != 32) return NotUsable();
  auto end = base::AddrPort::Parse(endpoint);
  if (!end || end->port == 0) return NotUsable();
  auto self = base::Prefix::Parse(address);
  if (!self || !self->addr.Is4() || self->bits != 32) return NotUsable();
  if (mtu < kMinMTU || mtu > kMaxMTU) return NotUsable();
  if (persistent_keepalive < 0 || persistent_keepalive > kMaxKeepalive) return NotUsable();
  if (!ValidDNS(dns)) return NotUsable();
  if (allowed_ips.empty() || allowed_ips.size() > kMaxAllowedIPs) return NotUsable();

  // The order matters to the device: private_key and replace_peers belong to the interface and
  // come before public_key, which opens the peer that the lines after it describe. The two replace
  // lines clear what an earlier configuration left behind.
  std::string text;
  text += "private_key=" + Hex(private_key) + "\n";
  text += "replace_peers=true\n";
  text += "public_key=" + Hex(*peer) + "\n";
  text += "endpoint=" + end->String() + "\n";
  text += "persistent_keepalive_interval=" + std::to_string(persistent_keepalive) + "\n";
  text += "replace_allowed_ips=true\n";
  for (const auto& entry : allowed_ips) {
    auto p = base::Prefix::Parse(entry);
    // One bad prefix discards the whole text, so the device is never given part of the list.
    if (!p) return NotUsable();
    // Written as the record has it, host bits included: the device masks it itself.
    text += "allowed_ip=" + p->String() + "\n";
  }
  return text;
}

proto::Adapter WireGuard::Adapter(const std::string& name, bool kill_switch) const {
  return proto::Adapter{
      .name = name,
      .mtu = mtu,
      .addresses = {address, "fd00:c4d2::2/128"},
      .dns = dns,
      .routes = TunnelRoutes(dns),
      .block_leak = LeakTags(kill_switch),
  };
}

base::Addr WireGuard::Server() const {
  auto end = base::AddrPort::Parse(endpoint);
  if (!end) return {};
  return end->addr.Unmap();
}

base::Result<void> FromJSON(const json::Value& v, WireGuard& w) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("address", w.address)
      .TextList("dns", w.dns)
      .Int("mtu", w.mtu)
      .Text("peerPublicKey", w.peer_public_key)
      .Text("endpoint", w.endpoint)
      .TextList("allowedIPs", w.allowed_ips)
      .Int("persistentKeepalive", w.persistent_keepalive)
      .Finish();
}

}  // namespace proto
