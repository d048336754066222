#include "design/settings_controls.h"

#include <algorithm>

namespace design {

using namespace Qt::StringLiterals;

namespace {

bool isSignal(AppStyle look) { return look == AppStyle::signal; }

}  // namespace

std::optional<double> rowSeparatorInset(bool hasIcon, bool last) {
  if (last) return std::nullopt;
  return hasIcon ? 16 + kRowIconSize + 12 : 16;
}

bool rowValueNumeric(bool valueNumeric, const QString& lang) {
  return valueNumeric || lang == u"fa"_s || lang == u"ar"_s;
}

bool rowTextInLine(double available, double titleWidth, std::optional<double> valueWidth) {
  const double needed = titleWidth + (valueWidth ? 8 + *valueWidth : 0);
  return needed <= available;
}

QString pressFill(bool pressed) { return pressed ? u"surfaceAlt"_s : QString(); }

int cardCorners(const QRectF& row, const QSizeF& card) {
  // Half a point of slack for layouts that place rows at fractional positions.
  constexpr double kSlack = 0.5;
  const bool top = row.top() <= kSlack;
  const bool bottom = row.bottom() >= card.height() - kSlack;
  const bool left = row.left() <= kSlack;
  const bool right = row.right() >= card.width() - kSlack;
  int corners = 0;
  if (top && left) corners |= 1 << Qt::TopLeftCorner;
  if (top && right) corners |= 1 << Qt::TopRightCorner;
  if (bottom && left) corners |= 1 << Qt::BottomLeftCorner;
  if (bottom && right) corners |= 1 << Qt::BottomRightCorner;
  return corners;
}

SettingsButtonFace SettingsButtonStyle::face(Kind kind, AppStyle look, bool pressed,
                                             bool reduceMotion) {
  const bool signal = isSignal(look);
  const QString edge = signal ? u"borderStrong"_s : u"border"_s;
  Face face{.radius = signal ? 8.0 : 14.0};
  switch (kind) {
    case Kind::primary:
      face.fill = pressed ? u"accentPressed"_s : u"accent"_s;
      face.label = u"textOnAccent"_s;
      break;
    case Kind::secondary:
      face.fill = signal ? QString() : u"surfaceAlt"_s;
      face.label = u"text"_s;
      face.outline = signal ? u"borderStrong"_s : QString();
      break;
    case Kind::outline:
      face.fill = u"surface"_s;
      face.label = u"text"_s;
      face.outline = edge;
      break;
    case Kind::dangerOutline:
      face.fill = u"surface"_s;
      face.label = u"dangerText"_s;
      face.outline = edge;
      break;
    case Kind::danger:
      face.fill = u"danger"_s;
      face.label = u"textOnDanger"_s;
      break;
  }
  if (pressed && kind != Kind::primary) face.opacity = kPressedOpacity;
  if (pressed && !reduceMotion) face.scale = kPressedScale;
  return face;
}

QList<ChoiceOption> choiceOptions(const QVariantList& objects) {
  QList<ChoiceOption> options;
  for (const QVariant& object : objects) {
    const QVariantMap map = object.toMap();
    ChoiceOption option{.id = map.value(u"id"_s).toString(),
                        .title = map.value(u"title"_s).toString()};
    const QVariant body = map.value(u"body"_s);
    if (body.isValid() && !body.isNull()) option.body = body.toString();
    options.push_back(std::move(option));
  }
  return options;
}

ChoiceForm choiceForm(const QList<ChoiceOption>& options) {
  const bool anyBody =
      std::ranges::any_of(options, [](const ChoiceOption& o) { return o.body.has_value(); });
  return anyBody ? ChoiceForm::cards : ChoiceForm::rows;
}

bool choiceSelected(const QString& id, const QString& selected) { return id == selected; }

ShapeFace choiceCardFace(AppStyle look, bool selected) {
  const bool signal = isSignal(look);
  return {.fill = selected && signal ? u"accentSoft"_s : u"surface"_s,
          .outline = selected ? u"accent"_s : u"border"_s,
          .outlineWidth = selected ? 1.5 : 1.0,
          .radius = signal ? 8.0 : 20.0};
}

RadioFace choiceRadio(AppStyle look, bool selected) {
  const bool signal = isSignal(look);
  const double diameter = signal ? 20 : 24;
  RadioFace radio{.diameter = diameter,
                  .ring = selected ? u"accent"_s
                          : signal ? u"textSecondary"_s
                                   : u"borderStrong"_s};
  if (selected) {
    radio.dot = u"accent"_s;
    radio.dotDiameter = diameter / 2;
  }
  return radio;
}

}  // namespace design
