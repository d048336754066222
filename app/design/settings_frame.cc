#include "design/settings_frame.h"

#include <algorithm>

#include "design/dot_grid.h"

namespace design {

using namespace Qt::StringLiterals;

namespace {

bool isSignal(AppStyle look) { return look == AppStyle::signal; }

}  // namespace

SettingsColumn settingsColumn(double width) {
  const double frame = std::clamp(width, 0.0, kSettingsMaxWidth);
  return {(std::max(width, 0.0) - frame) / 2 + kSettingsPadding,
          std::max(frame - 2 * kSettingsPadding, 0.0)};
}

bool settingsBackdropHasDots(AppStyle look) { return isSignal(look); }

QList<QPointF> settingsBackdropDots(AppStyle look, QSizeF size) {
  if (!settingsBackdropHasDots(look)) return {};
  return dotCentres(size);
}

bool settingsNumeric(AppStyle look) { return isSignal(look); }

ShapeFace settingsCardFace(AppStyle look, bool dashed) {
  ShapeFace face{.radius = isSignal(look) ? 8.0 : 14.0};
  if (dashed) {
    face.outline = u"borderStrong"_s;
    face.outlineWidth = 1.5;
    face.dash = {5, 4};
  } else {
    face.fill = u"surface"_s;
    face.outline = u"border"_s;
    face.outlineWidth = 1;
  }
  return face;
}

IconTileFace settingsIconTileFace(AppStyle look, bool dashed, bool ownFill) {
  IconTileFace tile{.shape = {.radius = isSignal(look) ? 6.0 : 10.0}};
  if (dashed) {
    tile.shape.outline = u"borderStrong"_s;
    tile.shape.outlineWidth = 1.5;
    tile.shape.dash = {4, 3};
    return tile;
  }
  tile.usesOwnFill = ownFill;
  if (!ownFill) {
    if (isSignal(look)) {
      tile.shape.outline = u"borderStrong"_s;
      tile.shape.outlineWidth = 1;
    } else {
      tile.shape.fill = u"surfaceAlt"_s;
    }
  }
  return tile;
}

double settingsIconGlyphSize(double size) { return 0.55 * size; }

ShapeFace settingsAppTileFace(AppStyle look) {
  return {.fill = u"surface"_s,
          .outline = u"border"_s,
          .outlineWidth = 1,
          .radius = isSignal(look) ? 8.0 : 20.0};
}

StatusPill statusPill(const QString& status) {
  const bool positive = status == u"active"_s;
  return {.positive = positive,
          .symbol = positive ? u"checkmark"_s : u"exclamationmark.octagon.fill"_s,
          .foreground = positive ? u"accentText"_s : u"dangerText"_s,
          .background = positive ? u"accentSoft"_s : u"dangerSoft"_s,
          .key = u"plan.status."_s + status};
}

double statusPillRadius(AppStyle look) { return isSignal(look) ? 3 : kCapsule; }

SlotMeter slotMeter(int used, int limit) {
  used = std::max(used, 0);
  limit = std::max(limit, 0);
  return {.used = used,
          .limit = limit,
          .count = std::max(used, limit),
          .free = std::max(limit - used, 0)};
}

SlotFace slotFace(AppStyle look, int index, bool taken) {
  SlotFace slot;
  if (!isSignal(look)) {
    slot.shape.radius = kCapsule;
    if (taken) {
      slot.shape.fill = u"accent"_s;
    } else {
      slot.shape.outline = u"borderStrong"_s;
      slot.shape.outlineWidth = 1.5;
      slot.shape.dash = {4, 3};
    }
    return slot;
  }
  slot.shape = {.fill = taken ? u"accent"_s : u"bg"_s,
                .outline = taken ? u"accent"_s : u"borderStrong"_s,
                .outlineWidth = 1.5,
                .radius = 2};
  if (index > 0) slot.connector = taken ? u"accentLine"_s : u"borderStrong"_s;
  return slot;
}

double slotHeight(AppStyle look) { return isSignal(look) ? 12 : 8; }
double slotSpacing(AppStyle look) { return isSignal(look) ? 0 : 6; }

QString slotMeterLabel(const core::Localizing& l, const SlotMeter& meter) {
  const auto whole = [&l](int n) { return l.num(n, 0, false); };
  return l.plural(u"devices.meter.a11y"_s, meter.limit,
                  {{u"used"_s, whole(meter.used)}, {u"free"_s, whole(meter.free)}});
}

}  // namespace design
