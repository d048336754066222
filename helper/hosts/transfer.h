// One HTTPS exchange over libcurl, shared by the API sender and the resolver lookup.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "hosts/dialer.h"
#include "hosts/request.h"

namespace hosts::detail {

struct Exchange {
  std::string method;
  std::string url;
  std::string_view body;
  const std::map<std::string, std::string>* header = nullptr;
  // Pins the URL's host and port to addresses ("host:port:addr[,addr]"); empty: none.
  std::string pin;
  std::chrono::milliseconds limit{0};  // the whole exchange
  // A limit that starts when the connection is ready for the request.
  std::optional<std::chrono::milliseconds> after_connect;
  std::size_t cap = 0;  // the most body bytes kept
  // The error for a longer body; empty: the body is cut at `cap` and the answer stands.
  std::string over_cap;
  const Sink* sink = nullptr;  // receives the body of a 200 answer
  // An abstract Unix-domain socket that the connection goes to in place of the host (the
  // URL still names the host for TLS and HTTP); empty: none. The dialer's hook is not used.
  std::string abstract_socket;
};

// Failures before the connection was ready are marked `unreached`.
SendResult<Response> Transfer(const base::Context& ctx, const Dialer& dialer, const Exchange& ex);

// The address as text, an IPv4-mapped IPv6 address written as plain IPv4; none when
// the text is no IP address.
std::optional<std::string> PlainIP(std::string_view text);

}  // namespace hosts::detail
