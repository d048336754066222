// The connect ring's decisions: the phase table, the conn-change and coming-on-screen tables
// with their haptics, the two marks' timelines at set moments, the signal geometry, and when
// the frame clock runs.
#include "design/connect_ring.h"

#include <gtest/gtest.h>

#include "core/compat.h"
#include "design/system_traits.h"

namespace design {
namespace {

using model::Conn;
using Phase = HomeMarkPhase;

// Checks what the connect ring decides, without drawing it. A connection and the paused flag fold
// into a phase, while changes of connection update a small memory of counters and start times. The
// two marks work out ripples, offsets and colours from the phase and the time. RingState joins
// these over a clock passed in by the test and plays haptics through a shared engine, which the
// fixture replaces with this recorder. The fixture must undo that and the motion override
// afterwards, since both outlive a test.
class RecordingHaptics final : public core::HapticEngine {
 public:
  void play(core::Haptic haptic) override { played.push_back(haptic); }
  std::vector<core::Haptic> played;
};

// Every test starts with the desktop's motion setting and a fresh haptics recorder.
class Ring : public ::testing::Test {
 protected:
  void SetUp() override {
    haptics = std::make_shared<RecordingHaptics>();
    core::UIFeedback::install(haptics);
    // Reduce motion is pinned to off, so the motion expectations hold whatever the machine is set
    // to.
    SystemTraits::shared().overrideReduceMotion(false);
  }
  void TearDown() override {
    core::UIFeedback::install(nullptr);
    SystemTraits::shared().overrideReduceMotion(std::nullopt);
  }
  // Held here as well as handed to the feedback object, so a test can read what was played.
  std::shared_ptr<RecordingHaptics> haptics;
};

// Only disconnected and error give way to the paused flag. An error while paused therefore reads
// as paused, and a connection that is up or changing ignores the flag.
TEST(RingPhase, FoldsThePausedFlagOnlyWithoutAConnection) {
  const struct {
    Conn conn;
    Phase unpaused;
    Phase paused;
  } cases[] = {
      {Conn::disconnected(), Phase::off, Phase::paused},
      {Conn::connecting(), Phase::connecting, Phase::connecting},
      {Conn::connected(), Phase::on, Phase::on},
      {Conn::reasserting(), Phase::reasserting, Phase::reasserting},
      {Conn::disconnecting(), Phase::disconnecting, Phase::disconnecting},
      {Conn::error(QStringLiteral("PLAN_EXPIRED")), Phase::error, Phase::paused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(homeMarkPhase(c.conn, false), c.unpaused) << int(c.conn.kind());
    EXPECT_EQ(homeMarkPhase(c.conn, true), c.paused) << int(c.conn.kind());
  }
}

TEST(RingMemoryTable, ConnChangesWithAndWithoutReduceMotion) {
  const Conn err = Conn::error(QStringLiteral("SERVER_UNREACHABLE"));
  // Before every change: counters at 1, arrived at 50, busySince at 40; the change is at 100.
  const RingMemory before{1, 1, 1, 50.0, false, 40.0};
  const struct {
    const char* name;
    Conn old, now;
    // Pop and success need the step from connecting to connected; going there straight from
    // disconnected or from reasserting adds neither. Shakes rise on each change that ends in an
    // error, even from one error to another.
    int pop, shakes, successes;
    // Arrival is stamped on reaching connected, except from reasserting, where the old 50 stays
    // because the connection is the same one. It also survives a move into reasserting and is
    // cleared by the other changes here. The busy start becomes 100 only when a calm state turns
    // busy; a step between connecting and reasserting keeps 40, so the animation does not jump
    // back to its start.
    std::optional<double> arrived, busySince;
    // Only these two counters have a second column. Successes and both times must come out the
    // same with reduce motion on.
    int popReduced, shakesReduced;
  } cases[] = {
      {"connecting→connected", Conn::connecting(), Conn::connected(), 2, 1, 2, 100, 40, 1, 1},
      {"reasserting→connected", Conn::reasserting(), Conn::connected(), 1, 1, 1, 50, 40, 1, 1},
      {"disconnected→connected", Conn::disconnected(), Conn::connected(), 1, 1, 1, 100, 40, 1, 1},
      {"connected→error", Conn::connected(), err, 1, 2, 1, {}, 40, 1, 1},
      {"error→error", err, Conn::error(QStringLiteral("INTERNAL")), 1, 2, 1, {}, 40, 1, 1},
      {"connected→disconnecting", Conn::connected(), Conn::disconnecting(), 1, 1, 1, {}, 40, 1, 1},
      {"disconnecting→disconnected",
       Conn::disconnecting(),
       Conn::disconnected(),
       1,
       1,
       1,
       {},
       40,
       1,
       1},
      {"reasserting→connecting", Conn::reasserting(), Conn::connecting(), 1, 1, 1, {}, 40, 1, 1},
      {"disconnected→connecting", Conn::disconnected(), Conn::connecting(), 1, 1, 1, {}, 100, 1, 1},
      {"error→connecting", err, Conn::connecting(), 1, 1, 1, {}, 100, 1, 1},
      {"connecting→reasserting", Conn::connecting(), Conn::reasserting(), 1, 1, 1, 50, 40, 1, 1},
      {"connected→reasserting", Conn::connected(), Conn::reasserting(), 1, 1, 1, 50, 100, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RingMemory moving = afterConnChange(before, c.old, c.now, 100, false);
    EXPECT_EQ(moving, (RingMemory{c.pop, c.shakes, c.successes, c.arrived, false, c.busySince}));
    const RingMemory still = afterConnChange(before, c.old, c.now, 100, true);
    EXPECT_EQ(still, (RingMemory{c.popReduced, c.shakesReduced, c.successes, c.arrived, false,
                                 c.busySince}))
        << "reduce motion: no pop, no shake, the rest as usual";
  }
}

TEST(RingMemoryTable, ComingOnScreen) {
  // An existing connection gets an arrival 2 s in the past, 100 − 2 = 98, which puts it beyond the
  // arrival ripple. Connecting and reasserting count their busy time from the moment of appearing.
  const struct {
    Conn conn;
    std::optional<double> arrived, busySince;
  } cases[] = {
      {Conn::connected(), 98, {}},     {Conn::reasserting(), 98, 100},
      {Conn::connecting(), {}, 100},   {Conn::disconnected(), {}, {}},
      {Conn::disconnecting(), {}, {}}, {Conn::error(QStringLiteral("INTERNAL")), {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(onScreen({}, c.conn, 100), (RingMemory{0, 0, 0, c.arrived, false, c.busySince}))
        << int(c.conn.kind());
}

TEST_F(Ring, HapticsFollowTheConnectionAndThePress) {
  double now = 1000;
  // The clock is captured by reference, so assigning to now moves the ring's time.
  RingState ring([&] { return now; });
  ring.setConn(Conn::connected());
  ring.appear();
  EXPECT_EQ(ring.memory().arrived, 998.0) << "an existing connection skips its arrival";
  ring.setConn(Conn::disconnected());
  ring.setConn(Conn::connecting());
  now = 1003;
  ring.setConn(Conn::connected());
  EXPECT_EQ(ring.pop(), 1);
  EXPECT_EQ(ring.memory().arrived, 1003.0);
  ring.setConn(Conn::reasserting());
  // This is the same connection coming back: it adds no second success to the list checked at the
  // end.
  ring.setConn(Conn::connected());
  EXPECT_EQ(ring.pop(), 1) << "back from reasserting: no pop";
  ring.setConn(Conn::error(QStringLiteral("SERVER_UNREACHABLE")));
  // The code differs but the kind is still error, so the shake counter rises while the haptic
  // stays silent.
  ring.setConn(Conn::error(QStringLiteral("INTERNAL")));
  EXPECT_EQ(ring.shakes(), 2) << "every error shakes";
  ring.press();
  EXPECT_EQ(haptics->played,
            (std::vector{core::Haptic::success, core::Haptic::error, core::Haptic::lightImpact}))
      << "one success, one error haptic for two errors in a row, the press";
}

TEST_F(Ring, AnErrorWhilePausedStillShakesAndPlaysUnderReduceMotionTooWithoutMotion) {
  RingState ring([] { return 10.0; });
  ring.setPaused(true);
  ring.appear();
  // Shake and haptic follow the connection, not the phase, which the paused flag keeps from
  // showing the error.
  ring.setConn(Conn::error(QStringLiteral("PLAN_EXPIRED")));
  EXPECT_EQ(ring.phase(), Phase::paused);
  EXPECT_EQ(ring.shakes(), 1);
  EXPECT_EQ(haptics->played, std::vector{core::Haptic::error});

  SystemTraits::shared().overrideReduceMotion(true);
  ring.setConn(Conn::connecting());
  ring.setConn(Conn::connected());
  // This second round adds a success and an error haptic but moves neither counter: the one shake
  // is left from before reduce motion was switched on.
  ring.setConn(Conn::error(QStringLiteral("PLAN_EXPIRED")));
  EXPECT_EQ(ring.shakes(), 1);
  EXPECT_EQ(ring.pop(), 0);
  EXPECT_EQ(haptics->played,
            (std::vector{core::Haptic::error, core::Haptic::success, core::Haptic::error}));
  // The setting is read on each call: the same ring gives 1.0 now and 0.97 as soon as the override
  // changes.
  EXPECT_EQ(ring.pressScale(true), 1.0);
  SystemTraits::shared().overrideReduceMotion(false);
  EXPECT_EQ(ring.pressScale(true), 0.97);
  EXPECT_EQ(ring.pressScale(false), 1.0);
}

TEST_F(Ring, TheIdleHopEndsWithTheFirstTapAndNeedsPhaseOff) {
  RingState ring([] { return 0.0; });
  ring.appear();
  EXPECT_TRUE(ring.idle());
  ring.setPaused(true);
  EXPECT_FALSE(ring.idle()) << "paused is not off";
  ring.setPaused(false);
  // The phase is off again at this point, so only the tap can end the hop.
  ring.tap();
  EXPECT_FALSE(ring.idle());
}

// After the phase come the frame time, the busy start, the arrival time and the reduce motion
// flag.
TEST(PulseMarkTimeline, RipplesAtTheMomentsThatMatter) {
  using R = QList<Ripple>;
  // Connecting since 0: ripple 0 alone for the first 0.8 s.
  EXPECT_EQ(PulseMark::ripples(Phase::connecting, 0, 0.0, {}, false), (R{{0, 0}}));
  EXPECT_EQ(PulseMark::ripples(Phase::connecting, 0.79, 0.0, {}, false).size(), 1);
  // A ripple takes 1.6 s and the second starts 0.8 s after the first: 1.2 / 1.6 = 0.75 and (1.2 −
  // 0.8) / 1.6 = 0.25.
  const R both = PulseMark::ripples(Phase::connecting, 1.2, 0.0, {}, false);
  ASSERT_EQ(both.size(), 2);
  EXPECT_DOUBLE_EQ(both[0].progress, 0.75);
  EXPECT_DOUBLE_EQ(both[1].progress, 0.25);
  EXPECT_EQ(PulseMark::ripples(Phase::reasserting, 1.0, {}, {}, false), (R{{0, 0}}))
      << "no start: counted from the frame";

  // On, arrived at 10.
  EXPECT_TRUE(PulseMark::ripples(Phase::on, 10.1, {}, 10.0, false).isEmpty());
  // The arrival ripple is at its midpoint 0.76 s after arrival. At 0.1 s it has not begun, and at
  // 1.4 s it is gone.
  const R half = PulseMark::ripples(Phase::on, 10.76, {}, 10.0, false);
  ASSERT_EQ(half.size(), 1);
  EXPECT_EQ(half[0].id, 2);
  EXPECT_NEAR(half[0].progress, 0.5, 1e-9);
  EXPECT_TRUE(PulseMark::ripples(Phase::on, 11.4, {}, 10.0, false).isEmpty());
  // The idle ripple starts 1.6 s after arrival and takes 4.2 s, so 1.61 s gives 0.01 / 4.2. Its id
  // differs from the arrival ripple's, which keeps the two apart.
  const R idle = PulseMark::ripples(Phase::on, 11.61, {}, 10.0, false);
  ASSERT_EQ(idle.size(), 1);
  EXPECT_EQ(idle[0].id, 3);
  EXPECT_NEAR(idle[0].progress, 0.01 / 4.2, 1e-9);
  // Arrived 2 s before (a ring that opened on a connection).
  const R opened = PulseMark::ripples(Phase::on, 100, {}, 98.0, false);
  // Opened 2 s after arrival, the ring is already 2 − 1.6 = 0.4 s into the idle ripple.
  ASSERT_EQ(opened.size(), 1);
  EXPECT_NEAR(opened[0].progress, 0.4 / 4.2, 1e-9);

  EXPECT_TRUE(PulseMark::ripples(Phase::on, 100, {}, {}, false).isEmpty()) << "never arrived";
  EXPECT_TRUE(PulseMark::ripples(Phase::connecting, 1.2, 0.0, {}, true).isEmpty());
  // Both start times are given here, so it has to be the phase that holds the ripples back.
  for (const Phase p : {Phase::off, Phase::disconnecting, Phase::error, Phase::paused})
    EXPECT_TRUE(PulseMark::ripples(p, 5, 0.0, 0.0, false).isEmpty()) << int(p);
}

TEST(PulseMarkTimeline, RippleShapeAndLogoTip) {
  EXPECT_DOUBLE_EQ(PulseMark::rippleScale(0), 1.0);
  // The growth eases out: 1 − (1 − 0.5)³ = 0.875 of the full 1.05 is reached by the midpoint.
  EXPECT_DOUBLE_EQ(PulseMark::rippleScale(0.5), 1 + 1.05 * 0.875);
  EXPECT_NEAR(PulseMark::rippleScale(1), 2.05, 1e-12);
  EXPECT_DOUBLE_EQ(PulseMark::rippleOpacity(0.03), 0.3);
  EXPECT_DOUBLE_EQ(PulseMark::rippleOpacity(0.06), 0.6);
  // Opacity climbs to 0.6 at progress 0.06 and then fades to the end. 0.53 is midway between 0.06
  // and 1, hence half of 0.6.
  EXPECT_NEAR(PulseMark::rippleOpacity(0.53), 0.3, 1e-12);

  EXPECT_NEAR(PulseMark::tipY(Phase::connecting, 5, 5.0, false), 0, 0.01);
  // Both start outside the range the tip can reach, so the first sample replaces them. The loop
  // then samples 1.4 s in steps of 1 ms to find the extremes.
  double low = 10, high = -10;
  for (int i = 0; i <= 1400; ++i) {
    const double tip = PulseMark::tipY(Phase::connecting, 5 + i / 1000.0, 5.0, false);
    low = std::min(low, tip);
    high = std::max(high, tip);
  }
  EXPECT_NEAR(low, -1.4, 1e-4);
  EXPECT_NEAR(high, 3.4, 1e-4);
  // With reduce motion the connecting tip rests at a fixed 3 instead of swinging.
  EXPECT_EQ(PulseMark::tipY(Phase::connecting, 7, 5.0, true), 3);
  EXPECT_EQ(PulseMark::tipY(Phase::on, 7, 5.0, false), 6.18);
  EXPECT_EQ(PulseMark::tipY(Phase::reasserting, 7, 5.0, true), 6.18);
  EXPECT_EQ(PulseMark::tipY(Phase::error, 7, 5.0, false), 0);
}

TEST(PulseMarkLook, RingsAndColoursByPhase) {
  const Tint track{QStringLiteral("ringTrack")};
  const auto tint = [](const char* token, double opacity) {
    return Tint{QString::fromLatin1(token), opacity};
  };
  EXPECT_EQ(PulseMark::ringBorders(Phase::off), (QList<Tint>{track, track, track}));
  // Each place in the list has its own opacity: the second is 0.24 and the third 0.42 whenever
  // tinted, as the reasserting row shows for all three together.
  EXPECT_EQ(PulseMark::ringBorders(Phase::connecting),
            (QList<Tint>{track, tint("ringConnected", 0.24), track}));
  EXPECT_EQ(PulseMark::ringBorders(Phase::error),
            (QList<Tint>{track, track, tint("ringError", 0.42)}));
  EXPECT_EQ(PulseMark::ringBorders(Phase::reasserting),
            (QList<Tint>{tint("ringReasserting", 0.13), tint("ringReasserting", 0.24),
                         tint("ringReasserting", 0.42)}));
  EXPECT_EQ(PulseMark::innerFill(Phase::on), QStringLiteral("accentSoft"));
  EXPECT_EQ(PulseMark::innerFill(Phase::reasserting), QStringLiteral("warningSoft"));
  // No value at all, meaning no fill, as opposed to the name of a clear colour.
  EXPECT_FALSE(PulseMark::innerFill(Phase::error));
  EXPECT_EQ(PulseMark::logoColor(Phase::paused), QStringLiteral("textTertiary"));
  EXPECT_EQ(PulseMark::logoColor(Phase::on), QStringLiteral("ringConnected"));
  EXPECT_EQ(PulseMark::logoColor(Phase::connecting), QStringLiteral("text"));
}

TEST(SignalMarkLook, GeometryAtTheMenuBarSize) {
  // The sizes scale with the side: 0.11 × 128 = 14.08, 0.74 × 128 = 94.72, 0.045 × 128 = 5.76 and
  // 0.4 × 128 = 51.2.
  EXPECT_NEAR(SignalMark::leg(128), 14.08, 1e-9);
  EXPECT_NEAR(SignalMark::target(128), 94.72, 1e-9);
  EXPECT_NEAR(SignalMark::tick(128), 5.76, 1e-9);
  EXPECT_NEAR(SignalMark::logoFrame(128).width(), 51.2, 1e-9);
  EXPECT_NEAR(SignalMark::logoFrame(128).height(), 58.03, 0.005);

  // Each corner: a leg, a turn about the corner (Qt keeps it as a cubic of three points), a
  // leg; four separate strokes.
  const QPainterPath reticle = reticlePath(QRectF(0, 0, 100, 100), 8, 11);
  // Six elements for each corner: a move, a line, the three points of the curve and a last line.
  ASSERT_EQ(reticle.elementCount(), 4 * 6);
  // The first corner runs from 11 down the left side to 8, where the curve begins, and ends at 11
  // along the top. So 8 is the radius and 11 the full reach from the corner.
  EXPECT_EQ(QPointF(reticle.elementAt(0)), QPointF(0, 11));
  EXPECT_EQ(QPointF(reticle.elementAt(1)), QPointF(0, 8));
  EXPECT_EQ(QPointF(reticle.elementAt(4)), QPointF(8, 0));
  EXPECT_EQ(QPointF(reticle.elementAt(5)), QPointF(11, 0));
  EXPECT_TRUE(reticle.elementAt(6).isMoveTo());
  // The next stroke starts at 100 − 11 = 89 on the top edge, leaving the middle of the side open.
  EXPECT_EQ(QPointF(reticle.elementAt(6)), QPointF(89, 0));
  EXPECT_EQ(QPointF(reticle.elementAt(23)), QPointF(0, 89));
  EXPECT_EQ(reticle.boundingRect(), QRectF(0, 0, 100, 100));
  // A tick of 6 is centred on the edge, so it reaches 3 beyond: 10 − 3 = 7, and 80 + 2 × 3 = 86.
  const QRectF bounds = ticksPath(QRectF(10, 10, 80, 80), 6).boundingRect();
  EXPECT_EQ(bounds, QRectF(7, 7, 86, 86)) << "half of each tick lies outside";
}

TEST(SignalMarkLook, MotionAndTonesByPhase) {
  EXPECT_DOUBLE_EQ(SignalMark::reticleOpacity(0, true), 1.0);
  EXPECT_NEAR(SignalMark::reticleOpacity(0.6, true), 0.45, 1e-12);
  EXPECT_DOUBLE_EQ(SignalMark::reticleOpacity(0.6, false), 1.0);
  EXPECT_DOUBLE_EQ(SignalMark::arcRotation(0, true), -90);
  // A quarter of the turn adds 90 degrees: −90 + 360 × 0.3 / 1.2 = 0. At 1.5 s a whole turn has
  // been added, and the angle must wrap to 0 instead of reading 360.
  EXPECT_NEAR(SignalMark::arcRotation(0.3, true), 0, 1e-9);
  EXPECT_NEAR(SignalMark::arcRotation(1.5, true), 0, 1e-9) << "once per 1.2 s";
  EXPECT_DOUBLE_EQ(SignalMark::arcRotation(0.3, false), -90);
  EXPECT_EQ(SignalMark::arcLength(false), 0.22);
  EXPECT_EQ(SignalMark::arcLength(true), 0.75);
  EXPECT_NEAR(SignalMark::tipY(Phase::connecting, 0, false), 0, 1e-12);
  EXPECT_NEAR(SignalMark::tipY(Phase::connecting, 0.55, false), 3, 1e-12);
  EXPECT_EQ(SignalMark::tipY(Phase::connecting, 0.3, true), 3);
  EXPECT_EQ(SignalMark::tipY(Phase::reasserting, 0.3, false), 6.18);
  EXPECT_EQ(SignalMark::tipY(Phase::paused, 0.3, false), 0);

  // Only the connected phase fills the plate with the accent's soft shade and uses its line
  // colour, and only paused has a dimmer border; the rest share one plate and border.
  const struct {
    Phase phase;
    const char *tone, *logo, *plate, *border;
  } cases[] = {
      {Phase::off, "textSecondary", "textSecondary", "surface", "borderStrong"},
      {Phase::connecting, "accent", "text", "surface", "borderStrong"},
      {Phase::on, "accent", "accent", "accentSoft", "accentLine"},
      {Phase::reasserting, "ringReasserting", "ringReasserting", "surface", "borderStrong"},
      {Phase::disconnecting, "textSecondary", "text", "surface", "borderStrong"},
      {Phase::error, "ringError", "text", "surface", "borderStrong"},
      {Phase::paused, "textTertiary", "textSecondary", "surface", "textTertiary"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignalMark::tone(c.phase), QString::fromLatin1(c.tone)) << int(c.phase);
    EXPECT_EQ(SignalMark::logoColor(c.phase), QString::fromLatin1(c.logo)) << int(c.phase);
    EXPECT_EQ(SignalMark::plateFill(c.phase), QString::fromLatin1(c.plate)) << int(c.phase);
    EXPECT_EQ(SignalMark::border(c.phase), QString::fromLatin1(c.border)) << int(c.phase);
  }
}

TEST_F(Ring, TheFrameClockRunsOnlyWhileTheMarkMoves) {
  const Conn err = Conn::error(QStringLiteral("INTERNAL"));
  const struct {
    Conn conn;
    bool paused;
    bool pulse, signal;
  } cases[] = {
      {Conn::disconnected(), false, false, false},
      {Conn::connecting(), false, true, true},
      {Conn::connected(), false, true, false},  // the idle ripple keeps the pulse clock going
      {Conn::reasserting(), false, true, true},
      {Conn::disconnecting(), false, false, false},
      {err, false, false, false},
      {Conn::disconnected(), true, false, false},
  };
  for (const auto& c : cases) {
    for (const AppStyle look : {AppStyle::pulse, AppStyle::signal}) {
      const bool expected = look == AppStyle::pulse ? c.pulse : c.signal;
      SCOPED_TRACE(testing::Message() << int(c.conn.kind()) << " look " << int(look));
      // A new ring for each look and state, so no memory carries over. Its clock stands still, so
      // the result depends on the state alone.
      RingState ring([] { return 0.0; });
      ring.setLook(look);
      ring.setPaused(c.paused);
      ring.setConn(c.conn);
      EXPECT_FALSE(ring.ticking()) << "not before it is on screen";
      ring.appear();
      EXPECT_EQ(ring.ticking(), expected);
      ring.setMotionPaused(true);
      EXPECT_FALSE(ring.ticking()) << "motion paused";
      ring.setMotionPaused(false);
      // No setter of the ring is called here: it has to notice the shared setting change and stop,
      // then start again, by itself.
      SystemTraits::shared().overrideReduceMotion(true);
      EXPECT_FALSE(ring.ticking()) << "reduce motion";
      SystemTraits::shared().overrideReduceMotion(false);
      EXPECT_EQ(ring.ticking(), expected);
    }
  }
}

TEST_F(Ring, HitsTheDiscInPulseAndTheSquareInSignal) {
  RingState ring([] { return 0.0; });
  EXPECT_TRUE(ring.hits(100, 100, 200));
  // The radius is 0.82 × 200 / 2 = 82 about (100, 100). A point at y = 19 is 81 away and counts; y
  // = 17 is 83 away and does not.
  EXPECT_TRUE(ring.hits(100, 19, 200)) << "just inside the 0.82 d circle";
  EXPECT_FALSE(ring.hits(100, 17, 200));
  EXPECT_FALSE(ring.hits(5, 5, 200)) << "the corner";
  ring.setLook(AppStyle::signal);
  EXPECT_TRUE(ring.hits(5, 5, 200));
  EXPECT_FALSE(ring.hits(-1, 5, 200));
}

}  // namespace
}  // namespace design
