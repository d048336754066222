// The connect ring as drawn: a tap runs the action in every phase, only the disc takes taps in
// the pulse look, the pop plays once per arrival and never under reduce motion, a host's
// paused motion stops the frame clock, and the ring keeps its left-to-right layout under a
// mirrored host.
#include <functional>

#include <gtest/gtest.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/ui/view_setup.h"
#include "design/connect_ring.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "design/view_environment.h"
#include "model/values.h"

namespace {

using namespace Qt::StringLiterals;
using model::Conn;

// The host Item mirrors itself and its children, so each test in this file runs the ring under a
// mirrored host. The ring's square goes from 10 to 290 on both axes, which puts its centre at
// (150, 150). A pop changes the scale over many frames, so `popping` latches on the first value
// above 1 and lets go only at exactly 1: one pop adds one to `pops`.
const char* const kProbe = R"(import QtQuick
import Tolvo.Ui
import Tolvo.Design
Window {
  id: win
  width: 300; height: 300; visible: true
  property var conn
  property int taps: 0
  // Pops seen: each time the pop's scale leaves 1.
  property int pops: 0
  property bool popping: false
  property alias host: host
  property alias ring: ring
  readonly property bool mirrored: ring.button.LayoutMirroring.enabled
  Item {
    id: host
    anchors.fill: parent
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    RingView {
      id: ring
      x: 10; y: 10
      conn: win.conn
      extent: 280
      label: "Connect"
      onAction: taps += 1
      onPopScaleChanged: {
        if (popScale > 1 && !win.popping) { win.popping = true; win.pops += 1 }
        else if (popScale === 1) win.popping = false
      }
    }
  }
})";

class RingView : public ::testing::Test {
 protected:
  // Reduce motion and the style are set before the ring is made, so the first view already opens
  // with motion on and in the pulse look.
  void SetUp() override {
    ui::testing::registerViewTypes();
    design::SystemTraits::shared().overrideReduceMotion(false);
    design::Look::shared().setStyle(design::AppStyle::pulse);
    open(Conn());
  }
  // A new ring on screen showing `conn`.
  void open(const Conn& conn) {
    // Both pointers lead into the old view's objects. They are cleared before that view goes, so a
    // failed check further down leaves them null and not dangling.
    ring = nullptr;
    state = nullptr;
    view.reset();
    // `conn` goes in with the construction of the view and not through show(), so that a test can
    // have a ring that opens on a connection.
    view = std::make_unique<harness::QmlView>(ui::testing::writeQml(dir, kProbe),
                                              QVariantMap{{u"conn"_s, QVariant::fromValue(conn)}});
    ASSERT_NE(view->root(), nullptr);
    ring = view->root()->property("ring").value<QQuickItem*>();
    ASSERT_NE(ring, nullptr);
    state = ring->property("ringState").value<design::RingState*>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(view->waitForFrame());
  }
  void TearDown() override {
    // Traits and look are shared by the whole process. Without this a test that ends under reduce
    // motion or in signal would pass that on to the next one.
    design::SystemTraits::shared().overrideReduceMotion(std::nullopt);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }
  // Changes the connection of the ring already on screen, so its state sees a change from one
  // phase to the next; open() starts over with a new ring.
  void show(const Conn& conn) { view->root()->setProperty("conn", QVariant::fromValue(conn)); }
  int taps() const { return view->root()->property("taps").toInt(); }
  int pops() const { return view->root()->property("pops").toInt(); }
  // Lets a pop that started run to its end: 0.18 s up and 0.35 s back.
  void settle() {
    // At rest the scale is already 1, so the check below alone could pass before a pop has begun.
    // The wait gives it time to start; where no pop comes, the check then passes at once.
    QTest::qWait(150);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ring->property("popScale").toDouble() == 1.0; }, 2000));
  }
  // The point is in window coordinates and the click goes through the window, so the item under
  // that point decides whether it counts.
  void click(QPoint at) {
    QTest::mouseClick(qobject_cast<QQuickWindow*>(view->root()), Qt::LeftButton, {}, at);
  }

  // Declared before `view`, so it is destroyed after it and the probe's file outlives the view
  // loaded from it.
  QTemporaryDir dir;
  std::unique_ptr<harness::QmlView> view;
  QQuickItem* ring = nullptr;
  design::RingState* state = nullptr;
};

TEST_F(RingView, ATapRunsTheActionInEveryPhaseButOnlyOnTheDiscInPulse) {
  const Conn phases[] = {Conn::disconnected(), Conn::connecting(),    Conn::connected(),
                         Conn::reasserting(),  Conn::disconnecting(), Conn::error(u"INTERNAL"_s)};
  int expected = 0;
  for (const Conn& conn : phases) {
    show(conn);
    click(QPoint(150, 150));
    // Counted after each click, so a lost tap is reported with the phase it belongs to.
    EXPECT_EQ(taps(), ++expected) << int(conn.kind());
  }
  EXPECT_FALSE(state->idle()) << "the first tap ends the idle hop";
  // The point is 4 in from the corner of the ring's square, yet about 192 from its centre, and a
  // circle that fits the square has a radius of only 140.
  click(QPoint(14, 14));
  EXPECT_EQ(taps(), expected) << "the corner outside the rings";
  ring->setProperty("dimmed", true);
  click(QPoint(150, 150));
  EXPECT_EQ(taps(), expected + 1) << "dimmed, yet it takes taps";
  EXPECT_EQ(ring->opacity(), 0.5);

  design::Look::shared().setStyle(design::AppStyle::signal);
  // The same point as the missed click above. The look changed on the living ring, so its tap area
  // must follow without a reload: this tap and the dimmed one make the two.
  click(QPoint(14, 14));
  EXPECT_EQ(taps(), expected + 2) << "the whole square in signal";
}

TEST_F(RingView, PopsOnArrivalAndStopsItsClockWhileTheHostPausesMotion) {
  show(Conn::connecting());
  EXPECT_TRUE(state->ticking());
  show(Conn::connected());
  EXPECT_EQ(state->pop(), 1);
  // The two waits need this order: the scale rests at 1, so waiting for 1 first would pass without
  // any pop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ring->property("popScale").toDouble() > 1.0; }, 1000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ring->property("popScale").toDouble() == 1.0; }, 2000));

  auto* host = view->root()->property("host").value<QQuickItem*>();
  // Motion is paused on the host and not on the ring, so the ring has to take it from the item
  // above it.
  design::ViewEnvironment::of(host, true)->setMotionPaused(true);
  EXPECT_FALSE(state->ticking());
  design::ViewEnvironment::of(host, true)->setMotionPaused(false);
  EXPECT_TRUE(state->ticking()) << "the idle ripple keeps going while connected";
}

// Only an arrival from connecting pops; a tap, a new attempt, an error, a disconnection, a
// ring that opens on a connection and an arrival under reduce motion do not.
TEST_F(RingView, PopsOncePerArrivalAndNeverUnderReduceMotion) {
  struct Step {
    const char* what;
    std::function<void()> act;
    int pops;  // in all, after the step
  };
  // Each step goes on from the phase the one before left, so the order is part of the test: "back
  // from reasserting" ends in connected like "it arrives", but must not pop.
  const Step steps[] = {
      {"the first tap", [&] { click(QPoint(150, 150)); }, 0},
      {"an attempt starts", [&] { show(Conn::connecting()); }, 0},
      {"it arrives", [&] { show(Conn::connected()); }, 1},
      {"the tunnel reasserts", [&] { show(Conn::reasserting()); }, 1},
      {"back from reasserting", [&] { show(Conn::connected()); }, 1},
      {"an error", [&] { show(Conn::error(u"INTERNAL"_s)); }, 1},
      {"a second attempt", [&] { show(Conn::connecting()); }, 1},
      {"a second arrival", [&] { show(Conn::connected()); }, 2},
      {"disconnecting", [&] { show(Conn::disconnecting()); }, 2},
      {"disconnected", [&] { show(Conn::disconnected()); }, 2},
      {"an attempt under reduce motion",
       [&] {
         // Stays on for the next step too, which is an arrival from connecting that would
         // otherwise raise the count to 3.
         design::SystemTraits::shared().overrideReduceMotion(true);
         show(Conn::connecting());
       },
       2},
      {"an arrival under reduce motion", [&] { show(Conn::connected()); }, 2},
  };
  for (const Step& step : steps) {
    step.act();
    // Lets a pop end before counting, so that it is charged to its own step and the probe's latch
    // is free for the next.
    settle();
    EXPECT_EQ(pops(), step.pops) << step.what;
  }

  // With reduce motion still on, the zero below would say nothing about how the ring opened. The
  // new view also starts its own count at 0.
  design::SystemTraits::shared().overrideReduceMotion(false);
  open(Conn::connected());
  settle();
  EXPECT_EQ(pops(), 0) << "a ring that opens on a connection";
  EXPECT_EQ(state->pop(), 0);
}

TEST_F(RingView, StaysLeftToRightUnderAMirroredHost) {
  // The host hands its mirroring down to its children, so this reads false only if the ring turns
  // it off for its button.
  EXPECT_FALSE(view->root()->property("mirrored").toBool());
  EXPECT_EQ(ring->property("label").toString(), u"Connect"_s);
}

}  // namespace
