// The plan dashboard's own rules without a window: the pressed scale of its buttons, how many
// slot marks it draws and which stand for used slots, the free count, and the faces of its
// marks and cards.
#include <limits>

#include <gtest/gtest.h>

#include "design/paywall.h"
#include "design/settings_frame.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

TEST(PaywallPress, ShrinksOnlyWhilePressedAndNeverUnderReducedMotion) {
  EXPECT_DOUBLE_EQ(paywallPressScale(true, false), 0.98);
  EXPECT_DOUBLE_EQ(paywallPressScale(false, false), 1.0);
  EXPECT_DOUBLE_EQ(paywallPressScale(true, true), 1.0);
  EXPECT_DOUBLE_EQ(paywallPressScale(false, true), 1.0);
}

TEST(PaywallSlots, AtMostTenMarksEachUsedBelowTheDeviceCount) {
  const struct {
    qint64 limit;
    qint64 used;
    QList<bool> marks;
  } cases[] = {
      {5, 2, {true, true, false, false, false}},    // strictly below the count
      {5, 0, {false, false, false, false, false}},  // none used
      {3, 3, {true, true, true}},                   // the count equals the marks
      {3, 7, {true, true, true}},                   // more devices than slots
      {12, 3, {true, true, true, false, false, false, false, false, false, false}},
      {0, 2, {}},
      {-4, 0, {}},  // a limit below zero draws nothing
  };
  for (const auto& c : cases) {
    QList<bool> marks;
    for (int i = 0; i < paywallSlotMarks(c.limit); ++i) marks << paywallSlotUsed(i, c.used);
    EXPECT_EQ(marks, c.marks) << c.limit << " / " << c.used;
  }
}

TEST(PaywallSlots, FreeSlotsNeverGoBelowZeroNorOverflow) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  const struct {
    qint64 limit;
    qint64 used;
    qint64 free;
  } cases[] = {
      {12, 3, 9},       {5, 5, 0}, {5, 7, 0},
      {0, 0, 0},        {1, 0, 1}, {kMin, 1, 0},  // the difference falls below the range
      {kMax, -1, kMax},                           // and above it
      {3, kMin, kMax},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paywallFreeSlots(c.limit, c.used), c.free) << c.limit << " − " << c.used;
}

TEST(PaywallFaces, MarksFilledWhenUsedDashedWhenFreeAndCardsAsTheSettingsCard) {
  const ShapeFace used = paywallSlotFace(AppStyle::signal, true);
  EXPECT_EQ(used.fill, u"accent"_s);
  EXPECT_TRUE(used.outline.isEmpty());
  EXPECT_DOUBLE_EQ(used.radius, 1.5);

  const ShapeFace free = paywallSlotFace(AppStyle::pulse, false);
  EXPECT_TRUE(free.fill.isEmpty());
  EXPECT_EQ(free.outline, u"textTertiary"_s);
  EXPECT_DOUBLE_EQ(free.outlineWidth, 1.5);
  EXPECT_EQ(free.dash, (QList<double>{3, 2}));
  EXPECT_DOUBLE_EQ(free.radius, 2.5);

  for (const AppStyle look : {AppStyle::pulse, AppStyle::signal})
    EXPECT_EQ(paywallPanelFace(look), settingsCardFace(look, false));
  EXPECT_DOUBLE_EQ(paywallPanelFace(AppStyle::pulse).radius, 14);
  EXPECT_DOUBLE_EQ(paywallPanelFace(AppStyle::signal).radius, 8);
}

}  // namespace
}  // namespace design
