#include "design/paywall.h"

#include <algorithm>
#include <limits>

#include "design/settings_frame.h"

namespace design {

using namespace Qt::StringLiterals;

double paywallPressScale(bool pressed, bool reduceMotion) {
  return pressed && !reduceMotion ? 0.98 : 1.0;
}

int paywallSlotMarks(qint64 deviceLimit) {
  return static_cast<int>(std::clamp<qint64>(deviceLimit, 0, kPaywallMaxSlotMarks));
}

bool paywallSlotUsed(qint64 index, qint64 devicesUsed) { return index < devicesUsed; }

qint64 paywallFreeSlots(qint64 deviceLimit, qint64 devicesUsed) {
  // The service's counts are any 64-bit integers: a difference past the range saturates.
  qint64 free = 0;
  if (__builtin_sub_overflow(deviceLimit, devicesUsed, &free))
    return devicesUsed < 0 ? std::numeric_limits<qint64>::max() : 0;
  return free < 1 ? 0 : free;
}

ShapeFace paywallSlotFace(AppStyle look, bool used) {
  ShapeFace face{.radius = look == AppStyle::signal ? 1.5 : 2.5};
  if (used) {
    face.fill = u"accent"_s;
  } else {
    face.outline = u"textTertiary"_s;
    face.outlineWidth = 1.5;
    face.dash = {3, 2};
  }
  return face;
}

ShapeFace paywallPanelFace(AppStyle look) { return settingsCardFace(look, false); }

}  // namespace design
