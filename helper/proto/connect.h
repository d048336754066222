// The connection record: the service's credentials for one location, decoded and checked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "json/json.h"
#include "proto/step.h"
#include "proto/wireguard.h"
#include "proto/xray.h"

namespace proto {

// The one text of every refused record or configuration; it never names the field.
inline constexpr char kConfigNotUsable[] = "config not usable";
inline std::unexpected<base::Error> NotUsable() { return base::Fail(kConfigNotUsable); }

// A location or machine id: "^[A-Za-z0-9_-]{1,64}$".
bool ValidLocationID(std::string_view id);
// A country code: two capital letters.
bool ValidCountry(std::string_view code);

// Larger records are refused without being read.
inline constexpr std::size_t kMaxConnectBytes = 65536;

struct ConnectResult {
  std::string machine_id;
  std::string location_id;
  std::string kind;          // "normal" or "stealth"
  std::string country_code;  // two capital letters
  json::TextMap city;        // language code to the city's name
  std::vector<Step> order;   // "protocolOrder"
  std::optional<proto::WireGuard> wireguard;
  std::optional<Xray> xray;        // transport "raw"
  std::optional<Xray> xray_xhttp;  // transport "xhttp"

  // Every rule of the record; "config not usable" on the first miss. A record that
  // passes is what the step order and both configuration builders rely on.
  [[nodiscard]] base::Result<void> Validate() const;

  bool operator==(const ConnectResult&) const = default;
};

base::Result<void> FromJSON(const json::Value& v, ConnectResult& r);

// Decodes and validates a record. An oversized or invalid record gives "config not
// usable"; a body that is not a record of the right shape gives the decoder's error.
base::Result<ConnectResult> ParseConnect(std::string_view bytes);

// 1 to 4 literal IPv4 addresses.
bool ValidDNS(const std::vector<std::string>& dns);
// Padded standard base64 of exactly 32 bytes: the bytes, or "config not usable".
base::Result<std::string> Key32(std::string_view text);

}  // namespace proto
