// The signal look's lamp and trace at chosen instants: when the lamp is lit and ticks,
// where the dashes and the travelling square stand, when the trace's clock runs; and the
// lamp's view state stopping at its face while motion is paused.
#include "ui/home/signal_pieces.h"

#include <gtest/gtest.h>

#include "design/dot_grid.h"
#include "design/motion_clock.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using P = design::HomeMarkPhase;

// The lamp and trace rules are checked as functions of phase, flags and a time in seconds, so the
// tables can name exact instants without waiting. SignalLampState is then driven through its
// setters with a replaced motion clock, to show when it reads the time and when it keeps its face.
// A last test covers the smallest ground that gets a dot.
TEST(SignalLamp, BlinksByTheParityOfHalfSecondsAndStaysLitUnderReduceMotion) {
  // For a blinking phase the whole half-seconds in t are counted, and an even count is lit: 1.49 /
  // 0.5 is 2.98, so 2 and lit, while 1.5 gives 3 and dark. The other phases ignore t.
  const struct {
    P phase;
    bool reduceMotion;
    double t;
    bool lit;
  } cases[] = {
      {P::connecting, false, 1.0, true},                                         // 2 half-seconds
      {P::connecting, false, 1.49, true},   {P::connecting, false, 1.5, false},  // 3
      {P::connecting, false, 2.2, true},                                         // 4
      {P::reasserting, false, 0.75, false}, {P::connecting, true, 1.5, true},
      {P::reasserting, true, 0.75, true},   {P::on, false, 1.5, true},
      {P::error, false, 1.5, true},         {P::off, false, 1.0, false},
      {P::disconnecting, true, 1.0, false}, {P::paused, false, 1.0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignalLampRules::lit(c.phase, c.reduceMotion, c.t), c.lit)
        << int(c.phase) << " at " << c.t << (c.reduceMotion ? " reduced" : "");
  }
}

TEST(SignalLamp, TicksEveryHalfSecondOnlyWhileItBlinks) {
  EXPECT_EQ(SignalLampRules::period(P::connecting, false, false), 0.5);
  EXPECT_EQ(SignalLampRules::period(P::reasserting, false, false), 0.5);
  // Either flag alone is enough to remove the period, and no value means no ticking at all, not a
  // period of zero.
  EXPECT_EQ(SignalLampRules::period(P::connecting, true, false), std::nullopt);
  EXPECT_EQ(SignalLampRules::period(P::connecting, false, true), std::nullopt);
  for (const P phase : {P::off, P::on, P::disconnecting, P::error, P::paused})
    EXPECT_EQ(SignalLampRules::period(phase, false, false), std::nullopt) << int(phase);
}

TEST(SignalLamp, ThePhaseTablesColoursAndStrokes) {
  using L = SignalPhaseLook::Lamp;
  const SignalPhaseLook error = signalPhaseLook(P::error);
  EXPECT_EQ(error.lampColor, u"ringError"_s);
  EXPECT_EQ(error.lamp, L::filled);
  EXPECT_EQ(error.traceColor, u"ringError"_s);
  EXPECT_EQ(error.dashes, (QList<double>{2, 6}));
  const SignalPhaseLook paused = signalPhaseLook(P::paused);
  EXPECT_EQ(paused.lampColor, u"textTertiary"_s);
  EXPECT_EQ(paused.lamp, L::hollow);
  EXPECT_EQ(paused.traceColor, u"borderStrong"_s);
  const SignalPhaseLook reasserting = signalPhaseLook(P::reasserting);
  EXPECT_EQ(reasserting.traceColor, u"ringReasserting"_s);
  // The two lengths add up to 12, the distance the dashes march before the pattern repeats.
  EXPECT_EQ(reasserting.dashes, (QList<double>{6, 6}));
  EXPECT_TRUE(reasserting.marching);
  EXPECT_TRUE(signalPhaseLook(P::on).dashes.isEmpty()) << "connected: a solid line";
}

// The offset falls from 0 towards -12 over 0.6 s and starts again. At 1.5 s two full turns have
// passed and 0.3 s remains, half a turn, hence -6.
TEST(SignalTrace, DashesMarchOnePatternEverySixTenthsOfASecond) {
  const struct {
    P phase;
    bool reduceMotion;
    double t;
    double phaseOut;
  } cases[] = {
      {P::connecting, false, 0, 0},    {P::connecting, false, 0.15, -3},
      {P::connecting, false, 0.3, -6}, {P::reasserting, false, 1.5, -6},
      {P::connecting, false, 0.6, 0},  // a whole pattern on
      {P::connecting, true, 0.3, 0},   // still under reduce motion
      {P::off, false, 0.3, 0},         {P::on, false, 0.3, 0},
      {P::error, false, 0.3, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(SignalTraceRules::dashPhase(c.phase, c.reduceMotion, c.t), c.phaseOut, 1e-9)
        << int(c.phase) << " at " << c.t;
  }
}

TEST(SignalTrace, TheSquareTravelsEasedFromTheTopToTheNode) {
  // A trace 100 high: the square's top runs from 0 to 86, where its foot meets the node.
  const struct {
    double t;
    // The run is 100 - 14 = 86 and one trip takes 2.4 s, eased at both ends. At 0.6 s a quarter of
    // the time is gone but only 2 x 0.25 x 0.25 = 0.125 of the way, which is 10.75; at 1.8 s it is
    // 0.875 of the way, or 75.25. At 3.0 s the second trip is 0.6 s old.
    double y;
  } moments[] = {{0, 0}, {0.6, 10.75}, {1.2, 43}, {1.8, 75.25}, {2.4, 0}, {3.0, 10.75}};
  for (const auto& m : moments) {
    const auto y = SignalTraceRules::squareY(P::on, true, 100, false, m.t);
    ASSERT_TRUE(y.has_value());
    EXPECT_NEAR(*y, m.y, 1e-9) << "at " << m.t;
  }
  // The time is 0.6 on purpose: a moving square would stand at 10.75 there, so 43 shows that the
  // time is ignored.
  EXPECT_EQ(SignalTraceRules::squareY(P::on, true, 100, true, 0.6), 43) << "halfway and still";
  // With a height of 13 the run would be -1, and it is held at 0 so that the square never rises
  // above the top.
  EXPECT_EQ(SignalTraceRules::squareY(P::on, true, 13, false, 1.2), 0) << "under 14 high: the top";
  EXPECT_EQ(SignalTraceRules::squareY(P::on, false, 100, false, 1.2), std::nullopt);
  EXPECT_EQ(SignalTraceRules::squareY(P::connecting, true, 100, false, 1.2), std::nullopt);
  // With a node the line ends 4 short of the full height; without one it uses all of it.
  EXPECT_EQ(SignalTraceRules::lineBottom(100, true), 96);
  EXPECT_EQ(SignalTraceRules::lineBottom(100, false), 100);
}

// A connected trace has a solid line, so only the square can move and the node decides; the dashed
// marching phases move with or without it.
TEST(SignalTrace, TheClockRunsOnlyWhileSomethingMoves) {
  const struct {
    P phase;
    bool node;
    bool reduceMotion;
    bool hidden;
    bool moving;
  } cases[] = {
      {P::connecting, false, false, false, true}, {P::reasserting, true, false, false, true},
      {P::on, true, false, false, true},          {P::on, false, false, false, false},
      {P::connecting, false, true, false, false}, {P::on, true, false, true, false},
      {P::off, true, false, false, false},        {P::error, true, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignalTraceRules::moving(c.phase, c.node, c.reduceMotion, c.hidden), c.moving)
        << int(c.phase) << (c.node ? " node" : "") << (c.reduceMotion ? " reduced" : "")
        << (c.hidden ? " hidden" : "");
  }
}

TEST(SignalLamp, PausedMotionStopsTheLampAtItsFace) {
  double now = 1.0;
  // The replacement clock holds a reference to the local variable, so it must be removed before
  // the test returns. The checks below are all EXPECT, since a failed ASSERT would return early
  // and leave it installed.
  design::MotionClock::override([&] { return now; });
  {
    // The inner block destroys the lamp while the replaced clock is still in place.
    SignalLampState lamp;
    lamp.setPhase(P::connecting);
    EXPECT_TRUE(lamp.lit());
    EXPECT_TRUE(lamp.ticking());
    lamp.setHidden(true);
    EXPECT_FALSE(lamp.ticking());
    now = 1.5;
    lamp.setReduceMotion(false);  // no change: nothing reads the clock
    EXPECT_TRUE(lamp.lit()) << "it keeps the face it had";
    // Showing the lamp again reads the clock at once: 1.5 s is the third half-second, an odd
    // count, so it goes dark.
    lamp.setHidden(false);
    EXPECT_FALSE(lamp.lit()) << "back on the beat";
    EXPECT_TRUE(lamp.ticking());
    lamp.setReduceMotion(true);
    EXPECT_TRUE(lamp.lit());
    EXPECT_FALSE(lamp.ticking());
    lamp.setPhase(P::off);
    EXPECT_FALSE(lamp.lit());
  }
  design::MotionClock::override(nullptr);
}

TEST(SignalGround, AGroundUnderEightPointsHasNoDots) {
  EXPECT_TRUE(design::dotCentres({7.5, 300}).isEmpty());
  EXPECT_TRUE(design::dotCentres({300, 7.5}).isEmpty());
  EXPECT_EQ(design::dotCentres({8.5, 8.5}).size(), 1);
}

}  // namespace
}  // namespace ui
