// The logo mark as a view: the tip springs down on a press, or jumps under reduce motion.
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/ui/view_setup.h"
#include "core/l10n.h"
#include "design/home_logo.h"
#include "design/logo.h"
#include "design/theme.h"
#include "design/view_environment.h"

namespace {

using namespace Qt::StringLiterals;

// Sets properties on the logo views and reads the drawn tip position back from the inner shape,
// once at the moment of the change and once after letting the event loop run. The first reading
// tells a spring from a jump, the second that the spring ends exactly on its target. The second
// test also follows a paused flag from a surrounding item down to the logo's hop timer. The reduce
// motion override lives in a shared object, so it is withdrawn at the end.
TEST(LogoMarkView, TheTipSpringsDownUnlessMotionIsReduced) {
  ui::testing::registerViewTypes();
  QTemporaryDir dir;
  harness::QmlView view(ui::testing::writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Window {
  width: 200; height: 200; visible: true
  property alias mark: mark
  LogoMark { id: mark; width: 120; height: 136 }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* mark = view.root()->property("mark").value<QQuickItem*>();
  ASSERT_NE(mark, nullptr);
  ASSERT_TRUE(view.waitForFrame());
  auto* shape = mark->findChild<QQuickItem*>(u"shape"_s);
  ASSERT_NE(shape, nullptr);
  const auto tip = [&] { return shape->property("tipY").toDouble(); };

  mark->setProperty("pressed", true);
  // No events are processed between the change and this reading, so a tip that jumped would
  // already be at full travel.
  EXPECT_LT(tip(), design::kLogoTipTravel) << "on its way";
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == design::kLogoTipTravel; }, 2000));

  // Set before the next press change, since it is that change which must skip the spring.
  design::SystemTraits::shared().overrideReduceMotion(true);
  mark->setProperty("pressed", false);
  EXPECT_EQ(tip(), 0) << "reduce motion: at once";
  mark->setProperty("pressed", true);
  EXPECT_EQ(tip(), design::kLogoTipTravel);
  design::SystemTraits::shared().overrideReduceMotion(std::nullopt);
}

// The flag is set on the host, not on the logo, which has to read it from its surroundings. The
// logo is idle from the start, so the pause is all that holds the hop back, and lifting it must
// start the hop with no event loop turn between.
TEST(HomeLogoView, SpringsIntoTheConnectedPositionAndReadsThePausedFlag) {
  ui::testing::registerViewTypes();
  QTemporaryDir dir;
  harness::QmlView view(ui::testing::writeQml(dir, R"(import QtQuick
import Tolvo.Ui
import Tolvo.Design
Window {
  width: 200; height: 200; visible: true
  property alias host: host
  property alias logo: logo
  Item {
    id: host
    anchors.fill: parent
    Environment.motionPaused: true
    HomeLogo { id: logo; width: 56; height: 56; idle: true }
  }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* logo = view.root()->property("logo").value<QQuickItem*>();
  ASSERT_NE(logo, nullptr);
  auto* shape = logo->findChild<QQuickItem*>(u"shape"_s);
  ASSERT_NE(shape, nullptr);
  const auto tip = [&] { return shape->property("tipY").toDouble(); };
  auto* hop = logo->findChild<design::LogoHop*>();
  ASSERT_NE(hop, nullptr);
  EXPECT_FALSE(hop->hopping()) << "the host paused motion";
  auto* host = view.root()->property("host").value<QQuickItem*>();
  design::ViewEnvironment::of(host, false)->setMotionPaused(false);
  EXPECT_TRUE(hop->hopping());
  EXPECT_EQ(hop->intervalMs(), design::kHopEveryMs);

  logo->setProperty("tipY", design::kLogoTipTravel);
  EXPECT_LT(tip(), design::kLogoTipTravel) << "springs into place";
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == design::kLogoTipTravel; }, 2000));
  // Two values in a row stand for an oscillation fed in from outside: the second must be drawn at
  // once, as a spring on every step would lag behind it.
  logo->setProperty("tipY", 2.0);
  logo->setProperty("tipY", 3.0);
  EXPECT_EQ(tip(), 3.0) << "the oscillation is drawn as it comes";
}

}  // namespace
