// Proxy-engine configuration: a record's proxy part, its interface settings and engine JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/ip.h"
#include "json/json.h"
#include "proto/wireguard.h"

namespace proto {

struct XrayUser {
  std::string id;  // a UUID
  std::string flow;

  bool operator==(const XrayUser&) const = default;
};

struct XrayServer {
  std::string address;  // a literal IP address
  std::int64_t port = 0;
  std::vector<XrayUser> users;

  bool operator==(const XrayServer&) const = default;
};

struct XrayOutboundSettings {
  std::vector<XrayServer> vnext;

  bool operator==(const XrayOutboundSettings&) const = default;
};

struct XhttpSettings {
  std::string path;
  std::string mode;

  bool operator==(const XhttpSettings&) const = default;
};

struct RealitySettings {
  std::string server_name;
  std::string fingerprint;
  std::string password;  // the server's public key, unpadded base64url of 32 bytes
  std::string short_id;
  std::string spider_x;

  bool operator==(const RealitySettings&) const = default;
};

struct StreamSettings {
  std::string network;   // "raw" or "xhttp"
  std::string security;  // "reality"
  std::optional<XhttpSettings> xhttp;
  RealitySettings reality;

  bool operator==(const StreamSettings&) const = default;
};

// The engine's own outbound settings, as the service sends them.
struct XrayOutbound {
  XrayOutboundSettings settings;
  StreamSettings stream;

  bool operator==(const XrayOutbound&) const = default;
};

// One proxy part of a connection record, on transport "raw" or "xhttp".
struct Xray {
  std::vector<std::string> dns;
  XrayOutbound outbound;

  // The part's rules for its transport ("raw" or "xhttp"); "config not usable" on
  // the first miss.
  [[nodiscard]] base::Result<void> Validate(std::string_view transport) const;
  [[nodiscard]] proto::Adapter Adapter(const std::string& name, bool kill_switch) const;
  // The engine's configuration as indented JSON text, for the given interface settings
  // (named after the device) and the interface the engine's own connections leave by.
  // Only a validated part can be turned into one; any other is "config not usable".
  [[nodiscard]] base::Result<std::string> XrayConfig(const proto::Adapter& adapter,
                                                     std::string_view outbound_interface) const;
  // The server's address (IPv4-mapped written as IPv4); invalid when there is none.
  [[nodiscard]] base::Addr Server() const;

  bool operator==(const Xray&) const = default;
};

base::Result<void> FromJSON(const json::Value& v, XrayUser& u);
base::Result<void> FromJSON(const json::Value& v, XrayServer& s);
base::Result<void> FromJSON(const json::Value& v, XrayOutboundSettings& s);
base::Result<void> FromJSON(const json::Value& v, XhttpSettings& s);
base::Result<void> FromJSON(const json::Value& v, RealitySettings& s);
base::Result<void> FromJSON(const json::Value& v, StreamSettings& s);
base::Result<void> FromJSON(const json::Value& v, XrayOutbound& o);
base::Result<void> FromJSON(const json::Value& v, Xray& x);

}  // namespace proto
