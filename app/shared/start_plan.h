// The plan of one connection start ("startPlan"), handed to the tunnel back end once.
#pragma once

#include <optional>

#include <QVariantMap>

#include "core/defaults.h"
#include "core/json.h"
#include "core/shared.h"

namespace shared {

struct StartPlan {
  bool automatic = false;     // JSON "auto": the start runs the automatic plan
  std::optional<double> cut;  // seconds after which a normal attempt gives way

  bool operator==(const StartPlan&) const = default;

  // Takes the stored plan (a plan without auto and cut when there is none or it does
  // not read), removes it, and returns {"startPlan": its JSON bytes}.
  static QVariantMap options(core::Defaults& defaults = core::Shared::defaults());
};

void readJSON(core::json::Object& o, StartPlan& p);
void writeJSON(core::json::ObjectWriter& o, const StartPlan& p);

}  // namespace shared
