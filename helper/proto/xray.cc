/*
 * Checks the Xray part of a connection record and builds from it the engine's JSON configuration
 * and the tunnel's interface settings. Data enters through the FromJSON functions, which only
 * read; Validate then applies the rules for the transport of the step being tried. XrayConfig
 * combines the record with the settings made by Adapter and does not repeat those rules, so
 * Validate has to come first. The configuration has one tun inbound, a VLESS outbound and a
 * blackhole for traffic that must not leave.
 */
#include "proto/xray.h"

#include <algorithm>
#include <array>

#include "proto/connect.h"
#include "proto/step.h"

namespace proto {
namespace {

using json::Value;

constexpr char kVision[] = "xtls-rprx-vision";
// Counts the characters after the leading "/", so a whole path has at most 128.
constexpr std::size_t kMaxPathTail = 127;
constexpr std::size_t kMaxServerName = 253;

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return IsLower(c) || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Checks the 8-4-4-4-12 layout with hex digits of either case. The version and variant digits are
// not looked at.
bool ValidUUID(std::string_view id) {
  static constexpr std::array<std::size_t, 4> kDashes{8, 13, 18, 23};
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool dash = std::ranges::find(kDashes, i) != kDashes.end();
    // At a dash position only "-" passes, elsewhere only a hex digit.
    if (dash ? id[i] != '-' : !IsHex(id[i])) return false;
  }
  return true;
}

// "/" then up to 127 of letters, digits, "/", "_", "." and "-".
bool ValidPath(std::string_view path) {
  // The starts_with test has to come first: for an empty path size() - 1 would wrap around to a
  // huge number.
  if (!path.starts_with('/') || path.size() - 1 > kMaxPathTail) return false;
  return std::ranges::all_of(path.substr(1), [](char c) {
    return IsLetter(c) || IsDigit(c) || c == '/' || c == '_' || c == '.' || c == '-';
  });
}

bool ValidMode(std::string_view mode) {
  return mode == "auto" || mode == "packet-up" || mode == "stream-up" || mode == "stream-one";
}

bool ValidServerName(std::string_view name) {
  // Ruling out an empty name here is what allows front() and back() below.
  if (name.empty() || name.size() > kMaxServerName) return false;
  const auto alnum = [](char c) { return IsLetter(c) || IsDigit(c); };
  if (!alnum(name.front()) || !alnum(name.back())) return false;
  return std::ranges::all_of(name, [&](char c) { return alnum(c) || c == '.' || c == '-'; });
}

bool ValidFingerprint(std::string_view f) {
  return f.size() >= 2 && f.size() <= 16 && std::ranges::all_of(f, IsLower);
}

// Two hex digits make a byte, hence the even length: 0 to 8 bytes, with the empty ID allowed.
// Upper case is refused.
bool ValidShortID(std::string_view id) {
  return id.size() <= 16 && id.size() % 2 == 0 &&
         std::ranges::all_of(id, [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); });
}

// Unpadded base64url of exactly 32 bytes: 43 characters, the last one carrying no
// stray bits (so the text is the key's one canonical form).
bool ValidRealityKey(std::string_view key) {
  // A character's position is its base64url value, and the last test calculates with it, so the
  // order must not change. A key may end in "A" (0) or "E" (4), but not in "B" (1).
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  if (key.size() != 43) return false;
  for (char c : key) {
    if (kAlphabet.find(c) == std::string_view::npos) return false;
  }
  // 43 characters carry 258 bits; the last two must be zero.
  return kAlphabet.find(key.back()) % 4 == 0;
}

Value TextArray(const std::vector<std::string>& items) {
  // Created as an array, so that an empty list is written as [] too.
  Value list = Value::array();
  for (const auto& item : items) list.push_back(item);
  return list;
}

}  // namespace

base::Result<void> Xray::Validate(std::string_view transport) const {
  if (!ValidDNS(dns)) return NotUsable();
  const auto& vnext = outbound.settings.vnext;
  // Exactly one server with one user, because XrayConfig and Server read only the first. The size
  // test also has to precede the indexing below.
  if (vnext.size() != 1 || vnext[0].users.size() != 1) return NotUsable();
  const XrayServer& server = vnext[0];
  const XrayUser& user = server.users[0];
  // The server must be given as an address that parses, which Server depends on later. Loopback
  // would point the tunnel at this machine.
  auto addr = base::Addr::Parse(server.address);
  if (!addr || addr->IsLoopback()) return NotUsable();
  if (server.port < 1 || server.port > 65535) return NotUsable();
  if (!ValidUUID(user.id)) return NotUsable();
  const StreamSettings& stream = outbound.stream;
  // The record must have been made for the transport of the step being tried; a mismatch is
  // refused, not adapted.
  if (stream.network != transport || stream.security != "reality") return NotUsable();
  if (transport == kRaw) {
    // Raw may use the vision flow or none, and must not carry an xhttp part.
    if (!(user.flow.empty() || user.flow == kVision) || stream.xhttp) return NotUsable();
  } else if (transport == kXhttp) {
    // Xhttp is the reverse: no flow, and its part is required. This test also guards the
    // dereferences on the next line.
    if (!user.flow.empty() || !stream.xhttp) return NotUsable();
    if (!ValidPath(stream.xhttp->path) || !ValidMode(stream.xhttp->mode)) return NotUsable();
  } else {
    // An empty transport ends up here as well, so a VLESS step has to be normalised before its
    // transport is passed in.
    return NotUsable();
  }
  const RealitySettings& reality = stream.reality;
  if (!ValidRealityKey(reality.password) || !ValidServerName(reality.server_name) ||
      !ValidFingerprint(reality.fingerprint) || !ValidShortID(reality.short_id) ||
      !(reality.spider_x.empty() || ValidPath(reality.spider_x))) {
    return NotUsable();
  }
  return {};
}

// Unlike the WireGuard part, this one has no address or MTU of its own, so both are fixed here and
// only the DNS servers come from the record.
proto::Adapter Xray::Adapter(const std::string& name, bool kill_switch) const {
  return proto::Adapter{
      .name = name,
      .mtu = 1500,
      .addresses = {"10.255.83.1/30", "fd00:c4d2::2/128"},
      .dns = dns,
      .routes = TunnelRoutes(dns),
      .block_leak = LeakTags(kill_switch),
  };
}

base::Result<std::string> Xray::XrayConfig(const proto::Adapter& adapter,
                                           std::string_view outbound_interface) const {
  const auto& vnext = outbound.settings.vnext;
  // Guards the indexing below and nothing more; the other rules are left to Validate.
  if (vnext.empty() || vnext[0].users.empty()) return NotUsable();
  const XrayServer& server = vnext[0];
  const XrayUser& user = server.users[0];
  const StreamSettings& stream = outbound.stream;

  Value config = Value::object();
  config["log"] = Value::object();
  config["log"]["loglevel"] = "warning";
  // Turns the access log off, which would otherwise list the destinations of the user's
  // connections.
  config["log"]["access"] = "none";
  config["stats"] = Value::object();  // present and empty: the engine counts traffic
  // Both directions have to be switched on here in addition to the stats section, or the engine
  // keeps no totals for its outbounds.
  config["policy"]["system"]["statsOutboundUplink"] = true;
  config["policy"]["system"]["statsOutboundDownlink"] = true;
  config["dns"]["servers"] = TextArray(dns);

  Value tun = Value::object();
  tun["tag"] = "tun";
  tun["port"] = 0;
  tun["protocol"] = "tun";
  // Without sniffing the engine goes by the destination address of the packets, which is what the
  // address rule below matches.
  tun["sniffing"]["enabled"] = false;
  Value settings = Value::object();
  settings["name"] = adapter.name;
  settings["desc"] = adapter.name;
  settings["mtu"] = adapter.mtu;
  settings["gateway"] = TextArray(adapter.addresses);
  settings["dns"] = TextArray(adapter.dns);
  // These routes cover the whole address space, the proxy server's own address included.
  settings["autoSystemRoutingTable"] = TextArray(adapter.routes);
  // Ties the engine's own connections to this interface; by the routes above they would otherwise
  // run back into the tunnel.
  settings["autoOutboundsInterface"] = std::string(outbound_interface);
  settings["autoSystemWfpBlockLeak"] = TextArray(adapter.block_leak);
  tun["settings"] = std::move(settings);
  config["inbounds"] = Value::array({tun});

  Value vless_user = Value::object();
  vless_user["id"] = user.id;
  // VLESS wants this value spelled out. The encryption comes from the REALITY layer set below.
  vless_user["encryption"] = "none";
  vless_user["flow"] = user.flow;
  Value peer = Value::object();
  peer["address"] = server.address;
  peer["port"] = server.port;
  peer["users"] = Value::array({vless_user});
  Value stream_settings = Value::object();
  stream_settings["network"] = stream.network;
  stream_settings["security"] = "reality";
  Value reality = Value::object();
  reality["serverName"] = stream.reality.server_name;
  reality["fingerprint"] = stream.reality.fingerprint;
  // Holds a key and not a passphrase: Validate accepts only the base64url form of 32 bytes.
  reality["password"] = stream.reality.password;
  reality["shortId"] = stream.reality.short_id;
  reality["spiderX"] = stream.reality.spider_x;
  stream_settings["realitySettings"] = std::move(reality);
  // Empty for raw, in which case the section is left out altogether.
  if (stream.xhttp) {
    stream_settings["xhttpSettings"]["path"] = stream.xhttp->path;
    stream_settings["xhttpSettings"]["mode"] = stream.xhttp->mode;
  }
  Value proxy = Value::object();
  // The engine names its traffic counters after the outbound tag, so code that reads them depends
  // on this word.
  proxy["tag"] = "proxy";
  proxy["protocol"] = "vless";
  proxy["settings"]["vnext"] = Value::array({peer});
  proxy["streamSettings"] = std::move(stream_settings);
  Value block = Value::object();
  block["tag"] = "block";
  block["protocol"] = "blackhole";
  // The order matters: traffic that matches no rule goes to the first outbound. With block in
  // front, everything would be dropped.
  config["outbounds"] = Value::array({proxy, block});

  // IPv6 and multicast/broadcast never leave by the proxy, nor do local-network
  // name and file-sharing services over UDP.
  Value by_ip = Value::object();
  by_ip["type"] = "field";
  by_ip["ip"] = Value::array({"::/0", "224.0.0.0/3"});
  by_ip["outboundTag"] = "block";
  Value by_port = Value::object();
  by_port["type"] = "field";
  // Conditions within one rule must all hold, so the ports need a rule of their own; joined with
  // the addresses above, only packets matching both would be blocked. TCP on these ports still
  // goes to the proxy.
  by_port["network"] = "udp";
  by_port["port"] = "135,137-139,5353,5355";
  by_port["outboundTag"] = "block";
  config["routing"]["rules"] = Value::array({by_ip, by_port});

  return json::DumpIndented(config);
}

base::Addr Xray::Server() const {
  const auto& vnext = outbound.settings.vnext;
  if (vnext.empty()) return {};
  auto addr = base::Addr::Parse(vnext[0].address);
  return addr ? addr->Unmap() : base::Addr{};
}

base::Result<void> FromJSON(const Value& v, XrayUser& u) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).Text("id", u.id).Text("flow", u.flow).Finish();
}

base::Result<void> FromJSON(const Value& v, XrayServer& s) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("address", s.address)
      .Int("port", s.port)
      .List("users", s.users)
      .Finish();
}

base::Result<void> FromJSON(const Value& v, XrayOutboundSettings& s) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).List("vnext", s.vnext).Finish();
}

base::Result<void> FromJSON(const Value& v, XhttpSettings& s) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).Text("path", s.path).Text("mode", s.mode).Finish();
}

base::Result<void> FromJSON(const Value& v, RealitySettings& s) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("serverName", s.server_name)
      .Text("fingerprint", s.fingerprint)
      .Text("password", s.password)
      .Text("shortId", s.short_id)
      .Text("spiderX", s.spider_x)
      .Finish();
}

// The xhttp part is optional, and Validate judges by its presence: it must be there for xhttp and
// missing for raw.
base::Result<void> FromJSON(const Value& v, StreamSettings& s) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("network", s.network)
      .Text("security", s.security)
      .Record("xhttpSettings", s.xhttp)
      .Record("realitySettings", s.reality)
      .Finish();
}

base::Result<void> FromJSON(const Value& v, XrayOutbound& o) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).Record("settings", o.settings).Record("streamSettings", o.stream).Finish();
}

// Reads the structure only. A record that parses can still break the rules on addresses, ports or
// keys, which Validate checks.
base::Result<void> FromJSON(const Value& v, Xray& x) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).TextList("dns", x.dns).Record("outbound", x.outbound).Finish();
}

}  // namespace proto
