// The plan dashboard's own pieces of look: its card, its device-slot marks with the rule of
// which are used, and the pressed scale of its buttons.
#pragma once

#include <QObject>

#include "design/enums.h"
#include "design/outlined_shape.h"

namespace design {

// The dashboard's buttons while pressed: 0.98 about the centre, 1 when not pressed or
// under reduced motion. Only the scale changes, animated with `vxPress`.
[[nodiscard]] double paywallPressScale(bool pressed, bool reduceMotion);

// The devices tile draws at most this many slot marks, however many slots the plan has.
inline constexpr int kPaywallMaxSlotMarks = 10;

// The slot marks of a plan with `deviceLimit` slots: min(limit, 10), none for a limit of 0
// or less.
[[nodiscard]] int paywallSlotMarks(qint64 deviceLimit);
// The slot rule: the mark at `index` (from 0) is used when index < devicesUsed, so more
// devices than marks fill every mark.
[[nodiscard]] bool paywallSlotUsed(qint64 index, qint64 devicesUsed);
// Slots left: limit − used, or 0 when that is below 1.
[[nodiscard]] qint64 paywallFreeSlots(qint64 deviceLimit, qint64 devicesUsed);

// A slot mark, at most 11 wide and 17 high, radius 1.5 in signal and 2.5 in pulse: filled
// "accent" when used, else only a "textTertiary" outline 1.5 wide, dashed 3 on 2 off.
inline constexpr double kPaywallSlotMaxWidth = 11;
inline constexpr double kPaywallSlotHeight = 17;
[[nodiscard]] ShapeFace paywallSlotFace(AppStyle look, bool used);

// The dashboard's card: the settings card ("surface", a 1-point "border" inside the edge,
// radius 14 in pulse and 8 in signal).
[[nodiscard]] ShapeFace paywallPanelFace(AppStyle look);

// The rules for the views, as the QML singleton `PaywallKit`.
class PaywallKit final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE [[nodiscard]] static double pressScale(bool pressed, bool reduceMotion) {
    return paywallPressScale(pressed, reduceMotion);
  }
  Q_INVOKABLE [[nodiscard]] static design::ShapeFace slot(design::AppStyle look, bool used) {
    return paywallSlotFace(look, used);
  }
  Q_INVOKABLE [[nodiscard]] static design::ShapeFace panel(design::AppStyle look) {
    return paywallPanelFace(look);
  }
};

}  // namespace design
