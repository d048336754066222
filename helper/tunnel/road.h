// The road a real session takes: the first connection, the watch, the on-demand retry.
#pragma once

#include <string>
#include <utility>

#include "tunnel/session.h"

namespace tunnel {

class SessionRoad : public Road {
 public:
  std::string First(Session& s, const base::Context& ctx) override { return s.first(ctx); }
  // Until the tunnel monitor is built, a session that came up keeps its tunnel, unwatched,
  // until it is stopped or replaced.
  std::string Monitor(Session&, const base::Context& ctx) override {
    while (!ctx.Done()) ctx.Sleep(std::chrono::hours(1));
    return "";
  }
  std::pair<bool, std::string> Retry(Session& s, const base::Context& ctx) override {
    return s.retry(ctx);
  }
};

}  // namespace tunnel
