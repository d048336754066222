// The monitor's findings over one watch of a running tunnel; every watch starts afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/time.h"
#include "proto/netkind.h"
#include "tunnel/road.h"

namespace tunnel {

// `Watch::rebuilds` from which the next counted failure ends the watch.
inline constexpr int kFinalRebuild = 3;

struct Watch {
  std::int64_t cycle = 0;  // 1 for the first cycle
  // 0 while no rebuild is needed; raised by every failed rebuild that did not end the
  // watch; 3 where the next counted failure is final.
  int rebuilds = 0;
  bool tried = false;  // fresh credentials were fetched since the tunnel was last calm
  int probe_fails = 0;
  std::int64_t last_handshake = 0;
  base::Time handshake_at;            // when last_handshake was first seen
  base::Time last_check;              // the last entitlement check, network change or rebuild
  std::optional<ipc::Notice> notice;  // told after the next successful rebuild
  std::function<void()> on_up;        // runs once after the next successful rebuild
  int adapter_misses = 0;
  bool have_entitlement = false;
  Entitlement entitlement;  // the latest answer that carried no error
  bool switch_tried = false;
  base::Time last_back;  // the watcher's return time at the last cycle
  std::vector<proto::Sample> samples;
};

}  // namespace tunnel
