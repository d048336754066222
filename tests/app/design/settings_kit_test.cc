// The settings kit's rules without a window: the page column, the backdrop's dots, the faces of
// cards, tiles, pills, meter slots, buttons and choice marks, row separators and value digits,
// and which form a choice list takes.
#include <gtest/gtest.h>

#include "core/l10n.h"
#include "design/outlined_shape.h"
#include "design/settings_controls.h"
#include "design/settings_frame.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using Kind = SettingsButtonStyle::Kind;

constexpr AppStyle kPulse = AppStyle::pulse;
constexpr AppStyle kSignal = AppStyle::signal;

TEST(SettingsPage, TheColumnIsAtMost640WideWithItsPaddingAndCentred) {
  const struct {
    double width;
    SettingsColumn column;
  } cases[] = {
      {400, {24, 352}},    // narrower than the limit: the padding only
      {640, {24, 592}},    // exactly the limit
      {1000, {204, 592}},  // wider: 180 on each side, then the padding
      {30, {24, 0}},       // too narrow for the padding: no width, never negative
  };
  for (const auto& c : cases) EXPECT_EQ(settingsColumn(c.width), c.column) << c.width;
}

TEST(SettingsPage, TheBackdropShowsDotsInTheSignalLookOnly) {
  const QList<QPointF> dots = settingsBackdropDots(kSignal, {100, 40});
  ASSERT_EQ(dots.size(), 12);
  QList<QPointF> expected;
  for (const double y : {8, 24})
    for (const double x : {8, 24, 40, 56, 72, 88}) expected.push_back({x, y});
  EXPECT_EQ(dots, expected) << "columns 8 to 88; rows 8 and 24, 40 not being inside";
  EXPECT_TRUE(settingsBackdropDots(kSignal, {8, 40}).isEmpty()) << "8 wide";
  EXPECT_TRUE(settingsBackdropDots(kPulse, {100, 40}).isEmpty());
  EXPECT_TRUE(settingsBackdropDots(kPulse, {1000, 1000}).isEmpty());
}

TEST(SettingsPage, CardFaces) {
  const struct {
    AppStyle look;
    bool dashed;
    ShapeFace face;
  } cases[] = {
      {kPulse, false, {u"surface"_s, u"border"_s, 1, {}, 14}},
      {kSignal, false, {u"surface"_s, u"border"_s, 1, {}, 8}},
      {kPulse, true, {{}, u"borderStrong"_s, 1.5, {5, 4}, 14}},
      {kSignal, true, {{}, u"borderStrong"_s, 1.5, {5, 4}, 8}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settingsCardFace(c.look, c.dashed), c.face) << int(c.look) << c.dashed;
}

TEST(SettingsPage, IconTileFillAndOutlineRules) {
  const struct {
    AppStyle look;
    bool dashed;
    bool ownFill;
    IconTileFace tile;
  } cases[] = {
      // Dashed: transparent with a dashed outline, even when a fill is given.
      {kPulse, true, true, {{{}, u"borderStrong"_s, 1.5, {4, 3}, 10}, false}},
      {kSignal, true, false, {{{}, u"borderStrong"_s, 1.5, {4, 3}, 6}, false}},
      // A fill of the caller's: shown, and no outline in either look.
      {kSignal, false, true, {{{}, {}, 0, {}, 6}, true}},
      {kPulse, false, true, {{{}, {}, 0, {}, 10}, true}},
      // The look's default: "surfaceAlt" in pulse; clear with a thin outline in signal.
      {kPulse, false, false, {{u"surfaceAlt"_s, {}, 0, {}, 10}, false}},
      {kSignal, false, false, {{{}, u"borderStrong"_s, 1, {}, 6}, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settingsIconTileFace(c.look, c.dashed, c.ownFill), c.tile)
        << int(c.look) << c.dashed << c.ownFill;
  EXPECT_DOUBLE_EQ(settingsIconGlyphSize(24), 13.2);
}

TEST(SettingsPage, OnlyExactlyActiveIsAPositivePill) {
  const struct {
    const char16_t* status;
    bool positive;
    const char16_t* key;
  } cases[] = {
      {u"active", true, u"plan.status.active"},
      {u"Active", false, u"plan.status.Active"},
      {u"on_hold", false, u"plan.status.on_hold"},
      {u"active ", false, u"plan.status.active "},
      {u"", false, u"plan.status."},
  };
  for (const auto& c : cases) {
    const StatusPill pill = statusPill(QString::fromUtf16(c.status));
    EXPECT_EQ(pill.positive, c.positive);
    EXPECT_EQ(pill.key, QString::fromUtf16(c.key));
    const StatusPill expected =
        c.positive ? StatusPill{true, u"checkmark"_s, u"accentText"_s, u"accentSoft"_s, pill.key}
                   : StatusPill{false, u"exclamationmark.octagon.fill"_s, u"dangerText"_s,
                                u"dangerSoft"_s, pill.key};
    EXPECT_EQ(pill, expected) << pill.key.toStdString();
  }
  EXPECT_EQ(statusPillRadius(kPulse), kCapsule);
  EXPECT_EQ(statusPillRadius(kSignal), 3);
}

TEST(SettingsPage, MeterCountsSlotsAndFreeOnes) {
  const struct {
    int used, limit;
    SlotMeter meter;
  } cases[] = {
      {5, 3, {5, 3, 5, 0}},  // more in use than the plan allows: every slot taken
      {2, 4, {2, 4, 4, 2}},  {0, 0, {0, 0, 0, 0}},   // no slot at all
      {3, 3, {3, 3, 3, 0}},  {-2, 3, {0, 3, 3, 3}},  // counts below zero count as zero
      {2, -1, {2, 0, 2, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(slotMeter(c.used, c.limit), c.meter) << c.used << "/" << c.limit;
}

TEST(SettingsPage, MeterSlotFacesAndConnectors) {
  // Signal: no connector before the first slot; "accentLine" before a taken one.
  EXPECT_EQ(slotFace(kSignal, 0, true).connector, QString());
  EXPECT_EQ(slotFace(kSignal, 1, true).connector, u"accentLine"_s);
  EXPECT_EQ(slotFace(kSignal, 2, false).connector, u"borderStrong"_s);
  EXPECT_EQ(slotFace(kSignal, 0, true).shape, (ShapeFace{u"accent"_s, u"accent"_s, 1.5, {}, 2}));
  EXPECT_EQ(slotFace(kSignal, 3, false).shape, (ShapeFace{u"bg"_s, u"borderStrong"_s, 1.5, {}, 2}));
  // Pulse: capsules, filled when taken, a dashed outline when free, never a connector.
  EXPECT_EQ(slotFace(kPulse, 1, true), (SlotFace{{u"accent"_s, {}, 0, {}, kCapsule}, {}}));
  EXPECT_EQ(slotFace(kPulse, 1, false),
            (SlotFace{{{}, u"borderStrong"_s, 1.5, {4, 3}, kCapsule}, {}}));
  EXPECT_EQ(slotHeight(kPulse), 8);
  EXPECT_EQ(slotHeight(kSignal), 12);
  EXPECT_EQ(slotSpacing(kPulse), 6);
  EXPECT_EQ(slotSpacing(kSignal), 0);
}

TEST(SettingsPage, MeterLabelFillsTheCountsInTheLanguagesDigits) {
  core::L10n& l = core::L10n::shared();
  l.setLang(u"en"_s);
  // The noun agrees with the limit.
  EXPECT_EQ(slotMeterLabel(l, slotMeter(5, 3)), u"5 of 3 devices in use, 0 free"_s);
  EXPECT_EQ(slotMeterLabel(l, slotMeter(0, 0)), u"0 of 0 devices in use, 0 free"_s);
  EXPECT_EQ(slotMeterLabel(l, slotMeter(1, 4)), u"1 of 4 devices in use, 3 free"_s);
  EXPECT_EQ(slotMeterLabel(l, slotMeter(0, 1)), u"0 of 1 device in use, 1 free"_s);
  l.setLang(u"fa"_s);
  EXPECT_TRUE(slotMeterLabel(l, slotMeter(2, 4)).contains(u"۲"_s)) << "Persian digits";
  l.setLang(u"en"_s);
}

TEST(SettingsRows, SeparatorInsets) {
  EXPECT_EQ(rowSeparatorInset(true, false), 52.0);
  EXPECT_EQ(rowSeparatorInset(false, false), 16.0);
  EXPECT_EQ(rowSeparatorInset(true, true), std::nullopt);
  EXPECT_EQ(rowSeparatorInset(false, true), std::nullopt);
}

TEST(SettingsRows, ValuesAreNumericWhenAskedAndAlwaysInPersianAndArabic) {
  const struct {
    bool asked;
    const char16_t* lang;
    bool numeric;
  } cases[] = {{false, u"en", false}, {true, u"en", true},   {false, u"fa", true},
               {false, u"ar", true},  {false, u"tr", false}, {true, u"ar", true}};
  for (const auto& c : cases)
    EXPECT_EQ(rowValueNumeric(c.asked, QString::fromUtf16(c.lang)), c.numeric);
}

TEST(SettingsRows, TheValueStaysBesideTheTitleOnlyWhileBothFit) {
  EXPECT_TRUE(rowTextInLine(200, 100, 92));  // 100 + 8 + 92: exactly
  EXPECT_FALSE(rowTextInLine(200, 100, 93));
  EXPECT_TRUE(rowTextInLine(200, 200, std::nullopt)) << "no value: no spacing";
  EXPECT_FALSE(rowTextInLine(199, 200, std::nullopt));
}

TEST(SettingsButtons, PressStyleFillsOnlyWhilePressed) {
  EXPECT_EQ(pressFill(true), u"surfaceAlt"_s);
  EXPECT_EQ(pressFill(false), QString());
}

TEST(SettingsKit, ARowRoundsTheCardCornersItReaches) {
  constexpr int tl = 1 << Qt::TopLeftCorner, tr = 1 << Qt::TopRightCorner;
  constexpr int bl = 1 << Qt::BottomLeftCorner, br = 1 << Qt::BottomRightCorner;
  const QSizeF card(300, 132);
  struct Case {
    const char* what;
    QRectF row;
    int corners;
  };
  const Case cases[] = {
      {"the first row", {0, 0, 300, 44}, tl | tr},
      {"a middle row", {0, 44, 300, 44}, 0},
      {"the last row", {0, 88, 300, 44}, bl | br},
      {"the only row", {0, 0, 300, 132}, tl | tr | bl | br},
      {"placed a fraction off", {0.3, -0.2, 299.5, 44}, tl | tr},
      {"an inset link", {16, 0, 100, 44}, 0},
      {"a leading half", {0, 88, 150, 44}, bl},
  };
  for (const Case& c : cases) EXPECT_EQ(cardCorners(c.row, card), c.corners) << c.what;
}

TEST(SettingsButtons, FacesByKindLookAndPress) {
  struct Case {
    Kind kind;
    AppStyle look;
    bool pressed;
    const char16_t* fill;
    const char16_t* label;
    const char16_t* outline;
    double opacity;
  };
  const Case cases[] = {
      {Kind::primary, kPulse, false, u"accent", u"textOnAccent", u"", 1},
      {Kind::primary, kPulse, true, u"accentPressed", u"textOnAccent", u"", 1},
      {Kind::primary, kSignal, true, u"accentPressed", u"textOnAccent", u"", 1},
      {Kind::secondary, kPulse, false, u"surfaceAlt", u"text", u"", 1},
      {Kind::secondary, kSignal, false, u"", u"text", u"borderStrong", 1},
      {Kind::secondary, kSignal, true, u"", u"text", u"borderStrong", 0.7},
      {Kind::outline, kPulse, false, u"surface", u"text", u"border", 1},
      {Kind::outline, kPulse, true, u"surface", u"text", u"border", 0.7},
      {Kind::outline, kSignal, false, u"surface", u"text", u"borderStrong", 1},
      {Kind::dangerOutline, kPulse, true, u"surface", u"dangerText", u"border", 0.7},
      {Kind::dangerOutline, kSignal, false, u"surface", u"dangerText", u"borderStrong", 1},
      {Kind::danger, kPulse, false, u"danger", u"textOnDanger", u"", 1},
      {Kind::danger, kSignal, true, u"danger", u"textOnDanger", u"", 0.7},
  };
  for (const Case& c : cases) {
    for (const bool reduceMotion : {false, true}) {
      const auto face = SettingsButtonStyle::face(c.kind, c.look, c.pressed, reduceMotion);
      const SettingsButtonStyle::Face expected{.fill = QString::fromUtf16(c.fill),
                                               .label = QString::fromUtf16(c.label),
                                               .outline = QString::fromUtf16(c.outline),
                                               .opacity = c.opacity,
                                               .scale = c.pressed && !reduceMotion ? 0.98 : 1.0,
                                               .radius = c.look == kSignal ? 8.0 : 14.0};
      EXPECT_EQ(face, expected) << int(c.kind) << " look " << int(c.look) << " pressed "
                                << c.pressed << " reduce " << reduceMotion;
    }
  }
  EXPECT_EQ(SettingsButtonStyle::compactWidth(57), 89) << "the label and 16 on each side";
}

TEST(ChoiceLists, CardsAsSoonAsOneOptionHasABody) {
  const QList<ChoiceOption> plain{{u"a"_s, u"A"_s, {}}, {u"b"_s, u"B"_s, {}}};
  EXPECT_EQ(choiceForm(plain), ChoiceForm::rows);
  EXPECT_EQ(choiceForm({}), ChoiceForm::rows);
  QList<ChoiceOption> one = plain;
  one[1].body = u"why"_s;
  EXPECT_EQ(choiceForm(one), ChoiceForm::cards);
}

TEST(ChoiceLists, OptionsFromViewObjectsKeepAnEmptyBodyButNotANullOne) {
  const QVariantList objects{
      QVariantMap{{u"id"_s, u"auto"_s}, {u"title"_s, u"Auto"_s}, {u"body"_s, u"Best"_s}},
      QVariantMap{
          {u"id"_s, u"wg"_s}, {u"title"_s, u"WG"_s}, {u"body"_s, QVariant::fromValue(nullptr)}},
      QVariantMap{{u"id"_s, u"x"_s}, {u"title"_s, u"X"_s}, {u"body"_s, u""_s}},
      QVariantMap{{u"id"_s, u"y"_s}, {u"title"_s, u"Y"_s}},
  };
  const QList<ChoiceOption> expected{{u"auto"_s, u"Auto"_s, u"Best"_s},
                                     {u"wg"_s, u"WG"_s, std::nullopt},
                                     {u"x"_s, u"X"_s, u""_s},
                                     {u"y"_s, u"Y"_s, std::nullopt}};
  EXPECT_EQ(choiceOptions(objects), expected);
}

TEST(ChoiceLists, SelectionIsTheExactIdAndItsMarks) {
  EXPECT_TRUE(choiceSelected(u"wireguard"_s, u"wireguard"_s));
  EXPECT_FALSE(choiceSelected(u"wireguard"_s, u"WireGuard"_s));
  EXPECT_FALSE(choiceSelected(u"wireguard"_s, u""_s));

  EXPECT_EQ(choiceRadio(kPulse, true), (RadioFace{24, u"accent"_s, 1.5, u"accent"_s, 12}));
  EXPECT_EQ(choiceRadio(kSignal, true), (RadioFace{20, u"accent"_s, 1.5, u"accent"_s, 10}));
  EXPECT_EQ(choiceRadio(kPulse, false), (RadioFace{24, u"borderStrong"_s, 1.5, {}, 0}));
  EXPECT_EQ(choiceRadio(kSignal, false), (RadioFace{20, u"textSecondary"_s, 1.5, {}, 0}));

  EXPECT_EQ(choiceCardFace(kSignal, true), (ShapeFace{u"accentSoft"_s, u"accent"_s, 1.5, {}, 8}));
  EXPECT_EQ(choiceCardFace(kPulse, true), (ShapeFace{u"surface"_s, u"accent"_s, 1.5, {}, 20}));
  EXPECT_EQ(choiceCardFace(kSignal, false), (ShapeFace{u"surface"_s, u"border"_s, 1, {}, 8}));
}

TEST(OutlinedShapes, OutlinesLieInsideTheirShape) {
  const QRectF bounds(0, 0, 100, 40);
  EXPECT_EQ(outlinePath(bounds, 14, 1), (OutlinePath{QRectF(0.5, 0.5, 99, 39), 13.5}));
  EXPECT_EQ(outlinePath(bounds, 8, 1.5), (OutlinePath{QRectF(0.75, 0.75, 98.5, 38.5), 7.25}));
  EXPECT_EQ(outlinePath(bounds, kCapsule, 2), (OutlinePath{QRectF(1, 1, 98, 38), 19}))
      << "a capsule rounds the shorter side fully";
  EXPECT_EQ(outlinePath(bounds, 0.5, 2).radius, 0) << "never a negative radius";
}

}  // namespace
}  // namespace design
