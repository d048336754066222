// The pieces of the proxy fetch that stand alone: URLs resolved and checked, header names in
// their canonical form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvocore {

struct FetchUrl {
  std::string url;     // whole and normalised
  std::string scheme;  // lower case
  // For "https" only: the host (an IPv6 address without its brackets) and the port, 443 when
  // the URL names none.
  std::string host;
  std::uint16_t port = 0;
};

// `text` as a URL of any scheme, resolved against `base` when it is relative (a redirect's
// Location); none when it does not parse, or is an https URL without a host or with port 0.
std::optional<FetchUrl> ParseFetchUrl(const std::string& text, const std::string& base = "");

// "content-type" becomes "Content-Type": the first letter and each one after "-" upper case,
// the others lower case. A name that is not an HTTP token is returned as it is.
std::string CanonicalHeader(std::string_view name);

}  // namespace tolvocore
