// What one user tap shares among the connect attempts it leads to.
#pragma once

#include <optional>

#include <QString>

#include "shared/auto_mode.h"

namespace model {

// What one user tap shares among the attempts it leads to: a retry on the next
// server or on the other kind keeps it, a new tap starts afresh.
struct Tap {
  int calls = 0;  // credential requests so far; the automatic plan is made before the first
  std::optional<shared::AutoPlan> plan;
  QString network;            // the network key the plan was made for
  bool stealthLeg = false;    // moved on to stealth after a normal server failed
  bool automatic = false;     // its starts run as automatic starts (the start plan's "auto")
  std::optional<double> cut;  // a normal-first start that may move back
  bool busyStealth = false;   // moved to stealth because normal servers were busy
  bool stealthBusy = false;   // took the offer to connect normally after stealth was busy
  bool fastest = false;       // restarts a start that took the fastest location
};

}  // namespace model
