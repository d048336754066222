// The API hosts and DNS-over-HTTPS resolvers built into the daemon, kept in one place.
#pragma once

#include <array>
#include <string_view>

namespace hosts {

// The service's API hosts, in the order they are tried after the last good host and
// the signed list. The application carries the same three names.
inline constexpr std::array<std::string_view, 3> kBuiltinHosts = {
    "api.tolvovpn.com",
    "api.tolvovpn.net",
    "api.tolvo.app",
};

// Public DNS-over-HTTPS resolvers addressed by IP, so that reaching them needs no
// name lookup; each answers at "https://" + address + "/dns-query".
inline constexpr std::array<std::string_view, 2> kResolvers = {
    "1.1.1.1",
    "9.9.9.9",
};

}  // namespace hosts
