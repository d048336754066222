#include "hosts/direct.h"

#include <fmt/format.h>

#include <memory>

#include "hosts/doh.h"
#include "hosts/state.h"
#include "hosts/transfer.h"

namespace hosts {

namespace {

SendResult<Response> Send(const base::Context& ctx, const Dialer& d, const std::string& host,
                          const Request& req, const std::string& via) {
  if (ctx.Done()) return std::unexpected(Unreached(ctx.Err()));
  // The host becomes part of the URL and the pinned-address entry.
  if (!ValidHostName(host)) return std::unexpected(Unreached({"bad host name"}));
  if (!req.path.starts_with('/')) return std::unexpected(Unreached({"bad path"}));

  std::vector<std::string> addrs;
  if (via.empty()) {
    if (d.resolver) {
      // The lookup is part of the connection phase and shares its limit.
      auto found = d.resolver(ctx.WithTimeout(d.timing.connect), host);
      if (!found) return std::unexpected(Unreached(found.error()));
      addrs = std::move(*found);
      if (addrs.empty())
        return std::unexpected(Unreached({fmt::format("no address for {}", host)}));
    }
  } else if (via.starts_with('=')) {
    addrs = {via.substr(1)};
  } else {
    auto found = Lookup(ctx, d, via, host);
    if (!found) return std::unexpected(Unreached(found.error()));
    addrs = {std::move(*found)};
  }

  // Every connection goes to the given addresses while the URL, the TLS server name
  // and the Host field keep the host name. Each address is checked, as the pin entry
  // would read anything after a comma as another address.
  std::string pin;
  for (const auto& a : addrs) {
    if (!detail::PlainIP(a)) return std::unexpected(Unreached({fmt::format("bad address {}", a)}));
    pin += pin.empty() ? fmt::format("{}:{}:", host, d.port) : ",";
    pin += a.find(':') == std::string::npos ? a : "[" + a + "]";
  }

  detail::Exchange ex;
  ex.method = req.method;
  ex.url = d.port == 443 ? fmt::format("https://{}{}", host, req.path)
                         : fmt::format("https://{}:{}{}", host, d.port, req.path);
  ex.body = req.body;
  ex.header = &req.header;
  ex.pin = std::move(pin);
  ex.limit = req.timeout + d.timing.margin;
  ex.after_connect = req.timeout;
  ex.cap = kMaxAnswer;
  ex.over_cap = "answer over 4 MiB";
  ex.sink = req.sink ? &req.sink : nullptr;
  return detail::Transfer(ctx, d, ex);
}

}  // namespace

Sender Direct(Dialer dialer) {
  auto d = std::make_shared<const Dialer>(std::move(dialer));
  return [d](const base::Context& ctx, const std::string& host, const Request& req,
             const std::string& via) { return Send(ctx, *d, host, req, via); };
}

}  // namespace hosts
