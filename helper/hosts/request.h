// One API request and its answer as the daemon's HTTP senders see them.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace hosts {

// Header names compare without regard to ASCII case.
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// The answer's header fields: each name with its values in the order received.
using Header = std::map<std::string, std::vector<std::string>, NoCaseLess>;

// Receives the body of a 200 answer piece by piece; an error ends the exchange.
using Sink = std::function<base::Result<void>(std::string_view chunk)>;

struct Request {
  std::string method;
  std::string path;  // begins with "/"
  std::string body;  // may be empty
  std::map<std::string, std::string> header;
  std::chrono::milliseconds timeout{0};  // counted from the moment of connection
  Sink sink;                             // none: the body comes back in the response
};

struct Response {
  int status = 0;
  Header header;
  std::string body;  // empty when streamed to a sink
  std::string addr;  // the IP address the answer came from; empty through the proxy engine

  // 200 to 299, and 304.
  [[nodiscard]] bool OK() const;
  // The first value of a header field, or empty.
  [[nodiscard]] std::string Get(std::string_view name) const;
};

// A sender's failure. `unreached` means that no connection to the host came about
// (name lookup, connection or TLS failed before any request was sent), so the request
// may safely go to another host; the text is the cause's own.
struct SendError {
  base::Error error;
  bool unreached = false;
};

inline SendError Unreached(base::Error cause) { return {std::move(cause), true}; }

template <typename T>
using SendResult = std::expected<T, SendError>;

// Performs one request against one host. `via` chooses how the host's address is
// found: empty for the sender's own resolution, "=" and an IP address to use that
// address, or a DNS-over-HTTPS resolver's address to look the host up there.
using Sender = std::function<SendResult<Response>(const base::Context& ctx, const std::string& host,
                                                  const Request& req, const std::string& via)>;

}  // namespace hosts
