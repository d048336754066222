// The onboarding slides: the route drawing's layout, dash and layers, the plan meter and slots,
// and the tap slide's press loop against a fake clock.
#include "design/onboarding_slides.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"

namespace design {
namespace {

TEST(OnboardingRouteArt, TheBoxScalesUniformlyAndCentresWithCaptionsAndChipsFollowingTheScale) {
  const struct {
    QSizeF available;
    RouteLayout expected;
  } cases[] = {
      {{174, 169}, {0.5, {0, 0, 174, 169}, 64, {32, 126}, {142, 126}, {87, 135}, {87, 35}}},
      {{348, 338}, {1, {0, 0, 348, 338}, 128, {64, 252}, {284, 252}, {174, 270}, {174, 70}}},
      // Wider than the box: the height decides and the box sits in the middle.
      {{448, 338}, {1, {50, 0, 348, 338}, 128, {64, 252}, {284, 252}, {174, 270}, {174, 70}}},
      {{0, 0}, {0, {0, 0, 0, 0}, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(routeLayout(c.available), c.expected)
        << c.available.width() << "x" << c.available.height();
}

TEST(OnboardingRouteArt, TheWayAroundPeaksOverTheWallAtHalfItsLength) {
  const QPainterPath curve = routeCurve();
  const QPointF top = curve.pointAtPercent(0.5);
  EXPECT_NEAR(top.x(), 174, 1e-6);
  EXPECT_NEAR(top.y(), 109, 1e-6);
  // In a box of 174 × 169 the drawing is scaled by one half.
  const double s = routeLayout({174, 169}).scale;
  EXPECT_NEAR(top.x() * s, 87, 1e-6);
  EXPECT_NEAR(top.y() * s, 54.5, 1e-6);
  EXPECT_EQ(curve.pointAtPercent(0), QPointF(86, 178));
  EXPECT_EQ(curve.pointAtPercent(1), QPointF(262, 178));
}

TEST(OnboardingRouteArt, TheDashesTravel28EveryPeriodAndStandStillUnderReduceMotion) {
  const struct {
    double t;
    bool reduceMotion;
    double offset;
  } cases[] = {{0, false, 0},    {0.8, false, -14},  {1.6, false, 0}, {2.4, false, -14},
               {0.4, false, -7}, {-0.8, false, -14}, {0.8, true, 0},  {1e9 + 0.8, true, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(routeDashOffset(c.t, c.reduceMotion), c.offset, 1e-6)
        << c.t << (c.reduceMotion ? " reduced" : "");
}

TEST(OnboardingRouteArt, TheCanvasDrawsItsLayersAtTheLayoutScale) {
  RouteCanvas canvas;
  canvas.setSize({174, 169});
  canvas.setText(QColor(1, 2, 3));
  canvas.setWarningSoft(QColor(200, 100, 0));
  canvas.setSurfaceAlt(QColor(10, 200, 10));
  QImage image(174, 169, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  canvas.paint(&painter);
  painter.end();
  EXPECT_EQ(canvas.paints(), 1);
  // In design units: inside the wall, above the cross; inside the left end point, below the
  // laptop; outside everything.
  EXPECT_EQ(image.pixelColor(174 / 2, 170 / 2), QColor(200, 100, 0));
  EXPECT_EQ(image.pixelColor(64 / 2, 224 / 2), QColor(10, 200, 10));
  EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
}

TEST(OnboardingPlanArt, TheBarIsUsedOverFairUseUnclampedAndTheSlotsFillFromTheStart) {
  const struct {
    qint64 used;
    qint64 fairUse;
    double width;
  } bars[] = {{318400000000, 1000000000000, 31.84},
              {1000000000000, 1000000000000, 100},
              {0, 1000000000000, 0},
              {2000000000000, 1000000000000, 200},
              {5, 0, 0}};
  for (const auto& b : bars)
    EXPECT_NEAR(planBarWidth(b.used, b.fairUse, 100), b.width, 1e-9) << b.used << "/" << b.fairUse;

  EXPECT_EQ(planSlots(2, 5), (QList<bool>{true, true, false, false, false}));
  EXPECT_EQ(planSlots(5, 5), (QList<bool>{true, true, true, true, true}));
  EXPECT_EQ(planSlots(0, 3), (QList<bool>{false, false, false}));
  EXPECT_TRUE(planSlots(3, 0).isEmpty());
  EXPECT_TRUE(planSlots(1, -2).isEmpty());

  EXPECT_EQ(planRenewal(QDate(2026, 12, 17), 12), QDate(2026, 12, 29));
  EXPECT_EQ(planRenewal(QDate(2026, 12, 17), 0), QDate(2026, 12, 17));
}

class TapPress : public ::testing::Test {
 protected:
  double now = 100;
  TapPressLoop loop{[this] { return now; }};

  bool at(double t) {
    now = t;
    loop.tick();
    return loop.pressed();
  }
};

TEST_F(TapPress, StartsPressedAndTogglesEvery1Point6Seconds) {
  loop.setRunning(true);
  EXPECT_TRUE(loop.pressed());
  EXPECT_TRUE(at(101.59));
  EXPECT_FALSE(at(101.6));
  EXPECT_FALSE(at(103.1));
  EXPECT_TRUE(at(103.2));
  EXPECT_FALSE(at(104.8));
}

TEST_F(TapPress, StaysPressedWithoutRunningOrUnderReduceMotion) {
  EXPECT_TRUE(loop.pressed());
  EXPECT_TRUE(at(101.6));

  loop.setRunning(true);
  EXPECT_FALSE(at(103.3));
  loop.setReduceMotion(true);
  EXPECT_TRUE(loop.pressed());
  EXPECT_TRUE(at(104.9));
  EXPECT_TRUE(at(106.5));

  loop.setReduceMotion(false);
  QSignalSpy changes(&loop, &TapPressLoop::pressedChanged);
  EXPECT_TRUE(at(106.6));
  EXPECT_TRUE(at(108.0));
  EXPECT_FALSE(at(108.1));  // 1.6 s after reduce motion went off at 106.5
  EXPECT_EQ(changes.count(), 1);

  loop.setRunning(false);
  EXPECT_TRUE(loop.pressed());
  EXPECT_TRUE(at(109.8));
}

}  // namespace
}  // namespace design
