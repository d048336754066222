/*
 * Decodes a connection record in two stages: FromJSON fills the fields by shape alone, then
 * Validate applies the rules on their values. ParseConnect runs both in that order behind a size
 * limit, so a record it returns has passed every check. Refusals on values share one text, while
 * decoding errors keep their own.
 */
#include "proto/connect.h"

#include <algorithm>

#include "base/ip.h"
#include "common/base64.h"

namespace proto {
namespace {

constexpr std::size_t kMaxIDLength = 64;
constexpr std::size_t kMaxCities = 16;
constexpr std::size_t kMaxCityKeyBytes = 8;
constexpr std::size_t kMaxCityNameBytes = 64;
constexpr std::size_t kMaxOrder = 3;
constexpr std::size_t kMaxDNS = 4;

// Explicit ASCII ranges, so the locale plays no part and a byte of a multi-byte character never
// passes.
bool IsAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool ValidLocationID(std::string_view id) {
  if (id.empty() || id.size() > kMaxIDLength) return false;
  return std::ranges::all_of(id, [](char c) { return IsAlnum(c) || c == '_' || c == '-'; });
}

bool ValidCountry(std::string_view code) {
  return code.size() == 2 && std::ranges::all_of(code, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// One entry that is not an IPv4 address refuses the whole list.
bool ValidDNS(const std::vector<std::string>& dns) {
  if (dns.empty() || dns.size() > kMaxDNS) return false;
  return std::ranges::all_of(dns, [](const std::string& server) {
    auto a = base::Addr::Parse(server);
    return a && a->Is4();
  });
}

// The length is tested on the decoded bytes, not on the text.
base::Result<std::string> Key32(std::string_view text) {
  auto bytes = common::Base64Decode(text);
  if (!bytes || bytes->size() != 32) return NotUsable();
  return std::move(*bytes);
}

// An empty city map or an empty order passes; only their upper sizes are limited.
base::Result<void> ConnectResult::Validate() const {
  if (!ValidLocationID(machine_id) || !ValidLocationID(location_id)) return NotUsable();
  if (!ValidKind(kind)) return NotUsable();
  if (!ValidCountry(country_code)) return NotUsable();
  if (city.size() > kMaxCities || order.size() > kMaxOrder) return NotUsable();
  for (const auto& [language, name] : city) {
    // Sizes count bytes, not characters: a name in two-byte UTF-8 letters may have at most 32 of
    // them.
    if (language.size() > kMaxCityKeyBytes || name.size() > kMaxCityNameBytes) {
      return NotUsable();
    }
  }
  if (!std::ranges::all_of(order, ValidStep)) return NotUsable();
  // At least one of the three configurations must be there. Having a usable wireguard part does
  // not excuse the others: each xray part present is still checked below, against the transport
  // its field stands for.
  if (wireguard) {
    // The builder is the check: a part it cannot turn into a text is not usable.
    if (!wireguard->UAPI(std::string(32, '\0'))) return NotUsable();
  } else if (!xray && !xray_xhttp) {
    return NotUsable();
  }
  if (xray) {
    if (auto ok = xray->Validate(kRaw); !ok) return ok;
  }
  if (xray_xhttp) {
    if (auto ok = xray_xhttp->Validate(kXhttp); !ok) return ok;
  }
  return {};
}

// An absent text member stays empty in a fresh record, and Validate then refuses it where a value
// is required.
base::Result<void> FromJSON(const json::Value& v, ConnectResult& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("machineId", r.machine_id)
      .Text("locationId", r.location_id)
      .Text("kind", r.kind)
      .Text("countryCode", r.country_code)
      .Texts("city", r.city)
      .List("protocolOrder", r.order)
      .Record("wireguard", r.wireguard)
      .Record("xray", r.xray)
      .Record("xrayXhttp", r.xray_xhttp)
      .Finish();
}

base::Result<ConnectResult> ParseConnect(std::string_view bytes) {
  // Tested before decoding, so the limit also bounds the parser's work: 65536 bytes go on, 65537
  // do not.
  if (bytes.size() > kMaxConnectBytes) return NotUsable();
  auto record = json::Decode<ConnectResult>(bytes);
  if (!record) return record;
  if (auto ok = record->Validate(); !ok) return std::unexpected(ok.error());
  return record;
}

}  // namespace proto
