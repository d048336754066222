// The network watcher: whether the machine has a network, and when it last came back.
#pragma once

#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "base/context.h"
#include "base/time.h"

namespace tunnel {

class Board;

// Tells the session's loops whether a failure happened on a steady network. It looks
// once a tenth of a tick on a task of its own, from construction until it is destroyed
// or `ctx` ends; the owner looks too whenever it needs a fresh answer.
class Watcher {
 public:
  Watcher(Board& s, const base::Context& ctx);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Whether a physical network is present, and when the network last came back (from
  // none, or after a gap in looking such as the machine's sleep); zero until then.
  std::pair<bool, base::Time> look();
  // Whether less than 18 ticks have passed since `t`.
  [[nodiscard]] bool settling(const base::Time& t) const;
  // Whether the failure of an attempt begun at `t` counts: 2 s later (scaled) a network
  // is present that came back before `t` and is no longer settling.
  bool counts(const base::Context& ctx, const base::Time& t);

 private:
  Board& s_;
  std::mutex mu_;  // guards the three below
  bool down_ = false;
  base::Time looked_;
  base::Time back_;
  std::stop_source stop_;
  std::jthread task_;  // last: it starts after the members it uses
};

}  // namespace tunnel
