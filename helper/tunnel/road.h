// The road a real session takes: the first connection, the watch, the on-demand retry.
#pragma once

#include <string>
#include <utility>

#include "tunnel/session.h"

namespace tunnel {

class SessionRoad : public Road {
 public:
  std::string First(Session& s, const base::Context& ctx) override { return s.first(ctx); }
  std::string Monitor(Session& s, const base::Context& ctx) override { return s.monitor(ctx); }
  std::pair<bool, std::string> Retry(Session& s, const base::Context& ctx) override {
    return s.retry(ctx);
  }
};

}  // namespace tunnel
