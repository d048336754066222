/*
 * Walks a grid of passes and hosts, hands each pair to `send` and keeps only the latest failure.
 */
#include "hosts/failover.h"

namespace hosts {

SendResult<Answer> Do(const base::Context& ctx, std::span<const std::string> hosts,
                      const Passes& passes, const Sender& send, const Request& req) {
  std::vector<std::string> vias = {""};
  if (passes.resolvers)
    vias.insert(vias.end(), passes.resolver_list.begin(), passes.resolver_list.end());

  SendError last{base::Error{"no hosts"}};
  for (const auto& pass : vias) {
    for (const auto& host : hosts) {
      std::string via = pass;
      // Pins apply only where `via` is empty, so a host skipped here can still be tried in a
      // resolver pass.
      if (pass.empty() && passes.pinned) {
        auto it = passes.pinned->find(host);
        if (it == passes.pinned->end()) continue;
        via = "=" + it->second;
      }
      auto r = send(ctx, host, req, via);
      if (r) return Answer{std::move(*r), host};
      last = std::move(r.error());
      if (ctx.Done() || (!last.unreached && req.method != "GET")) return std::unexpected(last);
    }
  }
  return std::unexpected(last);
}

}  // namespace hosts
