// Looks up a host's IPv4 address through a DNS-over-HTTPS resolver (RFC 8484).
#pragma once

#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"
#include "hosts/dialer.h"

namespace hosts {

// The largest DNS answer read from a resolver.
inline constexpr std::size_t kMaxDnsAnswer = 65536;

// POSTs an A query for `host` to "https://" + resolver + "/dns-query" over a connection
// made by `dialer` (and so through its socket hook) and returns the first IPv4 address
// of the answer; "no address for <host>" when it has none.
base::Result<std::string> Lookup(const base::Context& ctx, const Dialer& dialer,
                                 std::string_view resolver, std::string_view host);

// The query message: ID 0, recursion desired, one question for `host` made absolute,
// type A, class IN.
base::Result<std::string> DnsQuery(std::string_view host);

// The first IPv4 address among the answers of a DNS message.
base::Result<std::string> FirstAddress(std::string_view message, std::string_view host);

}  // namespace hosts
