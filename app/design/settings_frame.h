// The settings pages' frame and tiles: the centred column, the backdrop, cards, section titles,
// icon and app tiles, the plan status pill and the device-slot meter, as rules a view draws.
#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "core/l10n.h"
#include "design/enums.h"
#include "design/outlined_shape.h"

namespace design {

// The page: a column at most kSettingsMaxWidth wide (its side padding included), centred,
// its blocks kSettingsSpacing apart, padded kSettingsPadding at the sides and the bottom.
inline constexpr double kSettingsMaxWidth = 640;
inline constexpr double kSettingsPadding = 24;
inline constexpr double kSettingsSpacing = 24;

// Where the page's content stands in a view `width` wide.
struct SettingsColumn {
  Q_GADGET
  Q_PROPERTY(double x MEMBER x)
  Q_PROPERTY(double width MEMBER width)

 public:
  double x = 0;
  double width = 0;
  bool operator==(const SettingsColumn&) const = default;
};
[[nodiscard]] SettingsColumn settingsColumn(double width);

// The backdrop is "bg", with the dot grid in "surfaceAlt" in the signal look only.
[[nodiscard]] bool settingsBackdropHasDots(AppStyle look);
// The centres of the dots the backdrop of an area shows in a look.
[[nodiscard]] QList<QPointF> settingsBackdropDots(AppStyle look, QSizeF size);

// The kit sets its captions and the pill with numeric digits in the signal look only.
[[nodiscard]] bool settingsNumeric(AppStyle look);

// A card: "surface" with a solid "border" of 1, or, dashed, no fill and a dashed
// "borderStrong" of 1.5 (5 on, 4 off); radius 14 in pulse, 8 in signal.
[[nodiscard]] ShapeFace settingsCardFace(AppStyle look, bool dashed);

// An icon tile's shape. `fill` in the face is the default fill's token, or empty; the
// caller's own fill, when it gives one (`ownFill`), replaces it unless the tile is dashed.
struct IconTileFace {
  Q_GADGET
  Q_PROPERTY(design::ShapeFace shape MEMBER shape)
  Q_PROPERTY(bool usesOwnFill MEMBER usesOwnFill)

 public:
  ShapeFace shape;
  bool usesOwnFill = false;
  bool operator==(const IconTileFace&) const = default;
};
[[nodiscard]] IconTileFace settingsIconTileFace(AppStyle look, bool dashed, bool ownFill);
// The symbol's size in a tile of `size`.
[[nodiscard]] double settingsIconGlyphSize(double size);

// The app tile: "surface" with a "border" of 1; radius 20 in pulse, 8 in signal.
inline constexpr double kAppTileMinHeight = 88;
[[nodiscard]] ShapeFace settingsAppTileFace(AppStyle look);

// The plan status pill: only the status "active", exactly, is positive; the text's key is
// "plan.status." followed by the status as it arrives.
struct StatusPill {
  Q_GADGET
  Q_PROPERTY(bool positive MEMBER positive)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString foreground MEMBER foreground)
  Q_PROPERTY(QString background MEMBER background)
  Q_PROPERTY(QString key MEMBER key)

 public:
  bool positive = false;
  QString symbol;
  QString foreground;
  QString background;
  QString key;
  bool operator==(const StatusPill&) const = default;
};
[[nodiscard]] StatusPill statusPill(const QString& status);
// A capsule in pulse, a radius of 3 in signal.
[[nodiscard]] double statusPillRadius(AppStyle look);

// The device-slot meter: max(used, limit) slots, slot i taken while i < used; counts
// below zero count as zero.
struct SlotMeter {
  Q_GADGET
  Q_PROPERTY(int used MEMBER used)
  Q_PROPERTY(int limit MEMBER limit)
  Q_PROPERTY(int count MEMBER count)
  Q_PROPERTY(int free MEMBER free)

 public:
  int used = 0;
  int limit = 0;
  int count = 0;
  int free = 0;  // limit − used, at least 0
  bool operator==(const SlotMeter&) const = default;
};
[[nodiscard]] SlotMeter slotMeter(int used, int limit);

// One slot as drawn: in pulse an 8-point capsule, taken "accent", free a dashed
// "borderStrong" outline; in signal a 12-point square of radius 2 outlined 1.5, and from
// the second slot on a connector line before it ("accentLine" to a taken slot, else
// "borderStrong"; empty for none).
struct SlotFace {
  Q_GADGET
  Q_PROPERTY(design::ShapeFace shape MEMBER shape)
  Q_PROPERTY(QString connector MEMBER connector)

 public:
  ShapeFace shape;
  QString connector;
  bool operator==(const SlotFace&) const = default;
};
[[nodiscard]] SlotFace slotFace(AppStyle look, int index, bool taken);
// The slots' height: 8 in pulse, 12 in signal; the gap between slots: 6 in pulse, none
// in signal (the connectors fill it).
[[nodiscard]] double slotHeight(AppStyle look);
[[nodiscard]] double slotSpacing(AppStyle look);

// The meter as one accessibility element: the counted text "devices.meter.a11y" for the
// limit, with {used} and {free} as whole numbers in the language's digits.
[[nodiscard]] QString slotMeterLabel(const core::Localizing& l, const SlotMeter& meter);

}  // namespace design
