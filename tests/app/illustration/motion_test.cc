// Keyframe tracks, the timing curves and the illustration clock's time.
#include "illustration/motion.h"

#include <gtest/gtest.h>
#include <array>

namespace illustration {
namespace {

TEST(Keyframes, SegmentsEndsAndJumps) {
  const std::array<double, 2> times{0, 1};
  const std::array<double, 2> values{10, 20};
  EXPECT_DOUBLE_EQ(kf(0.5, times, values, Ez::inOut), 15) << "the curve is symmetric";
  EXPECT_EQ(kf(-1, times, values, Ez::inOut), 10);
  EXPECT_EQ(kf(2, times, values, Ez::inOut), 20);
  // The first segment that ends at x wins; equal times jump.
  const std::array<double, 4> jumpTimes{0, 0.5, 0.5, 1};
  const std::array<double, 4> jumpValues{0, 1, 2, 3};
  EXPECT_DOUBLE_EQ(kf(0.5, jumpTimes, jumpValues, Ez::inOut), 1);
  EXPECT_NEAR(kf(0.5000001, jumpTimes, jumpValues, Ez::inOut), 2, 1e-6);
  // A segment with equal values holds; one keyframe is a constant.
  const std::array<double, 3> holdTimes{0, 1, 2};
  const std::array<double, 3> holdValues{4, 4, 8};
  EXPECT_EQ(kf(0.7, holdTimes, holdValues, Ez::out), 4);
  EXPECT_GT(kf(1.5, holdTimes, holdValues, Ez::out), 6) << "out rises early";
  const std::array<double, 1> one{3};
  EXPECT_EQ(kf(-5, one, one, Ez::ease), 3);
  EXPECT_EQ(kf(9, one, one, Ez::ease), 3);
}

TEST(Keyframes, TimingCurvesAreSolvedForX) {
  for (const TimingCurve& curve : {Ez::out, Ez::ease, Ez::inOut}) {
    EXPECT_NEAR(curve(0), 0, 1e-9);
    EXPECT_NEAR(curve(1), 1, 1e-9);
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
      const double y = curve(i / 100.0);
      EXPECT_GE(y, last - 1e-12) << "not monotonic at " << i;
      last = y;
    }
  }
  // Points of the curves at known parameters: x and y both from s = 0.5.
  const auto at = [](const TimingCurve& c, double s, bool y) {
    const double a = y ? c.y1() : c.x1();
    const double b = y ? c.y2() : c.x2();
    return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
  };
  for (const TimingCurve& curve : {Ez::out, Ez::ease, Ez::inOut})
    for (double s : {0.1, 0.5, 0.9})
      EXPECT_NEAR(curve(at(curve, s, false)), at(curve, s, true), 1e-7);
  EXPECT_NEAR(Ez::out(0.5), 0.9, 0.05) << "(0.2, 0.8)(0.2, 1) is most of the way at half time";
  EXPECT_EQ(Ez::inOut(-1), 0);
  EXPECT_EQ(Ez::inOut(2), 1);
}

TEST(Clock, TimeSinceTheStartOrStill) {
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
  const QDateTime now = start.addMSecs(2'500);
  EXPECT_EQ(clockAt(now, start, false, false), (UClock{2.5, false, false}));
  EXPECT_EQ(clockAt(now, start, true, true), (UClock{kStillTime, true, true}));
  EXPECT_EQ(kStillTime, 100000);
  // No start given: the distant past, far beyond every timeline.
  EXPECT_GT(clockAt(now, QDateTime(), false, false).t, 6e10);
  EXPECT_LT(clockAt(start, now, false, false).t, 0) << "a start ahead is before the timeline";
}

}  // namespace
}  // namespace illustration
