#include "tunnel/network.h"

#include "tunnel/board.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;

constexpr int kSettleTicks = 18;
constexpr int kGapTicks = 2;  // a longer pause between looks means the machine slept
constexpr std::chrono::nanoseconds kCountAfter = 2s;

}  // namespace

Watcher::Watcher(Board& s, const base::Context& ctx) : s_(s), looked_(s.settings().now()) {
  auto [child, source] = ctx.WithCancel();
  stop_ = source;
  task_ = std::jthread([this, child = std::move(child)] {
    while (!child.Done()) {
      look();
      if (!s_.settings().sleep(child, s_.settings().tick / 10)) break;
    }
  });
}

Watcher::~Watcher() {
  stop_.request_stop();
  if (task_.joinable()) task_.join();
}

std::pair<bool, base::Time> Watcher::look() {
  const bool ok = s_.core().Interface().second;
  // The clock is read under the lock so that `looked_` never moves back: a look that read
  // it before another look and wrote after it would leave a gap that reads as a sleep.
  std::lock_guard lock(mu_);
  const auto now = s_.settings().now();
  if ((ok && down_) || now.Sub(looked_) > kGapTicks * s_.settings().tick) back_ = now;
  down_ = !ok;
  looked_ = now;
  return {ok, back_};
}

bool Watcher::settling(const base::Time& t) const {
  return s_.settings().now().Sub(t) < kSettleTicks * s_.settings().tick;
}

bool Watcher::counts(const base::Context& ctx, const base::Time& t) {
  s_.settings().sleep(ctx, Scaled(s_.settings(), kCountAfter));
  const auto [ok, back] = look();
  return ok && back < t && !settling(back);
}

}  // namespace tunnel
