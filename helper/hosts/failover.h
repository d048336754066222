// Tries the API hosts in order, directly and then through DNS-over-HTTPS resolvers.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "hosts/builtin.h"
#include "hosts/request.h"

namespace hosts {

struct Answer {
  Response response;
  std::string host;  // the host that gave it
};

struct Passes {
  // Direct pass only: hosts missing from the map are skipped, listed hosts are
  // reached at their address. None: every host, by the sender's own resolution.
  std::optional<std::map<std::string, std::string>> pinned;
  // After the direct pass, one pass per resolver, each host looked up through it.
  bool resolvers = false;
  std::span<const std::string_view> resolver_list = kResolvers;
};

// Returns the first response any host gives, whatever its status. A failure moves on
// to the next host when the request is a "GET" or the host was not reached, so a
// request that may have arrived somewhere is never sent twice; an ended context stops
// at once. After the last try, the last failure ("no hosts" when nothing was tried).
SendResult<Answer> Do(const base::Context& ctx, std::span<const std::string> hosts,
                      const Passes& passes, const Sender& send, const Request& req);

}  // namespace hosts
