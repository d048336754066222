// The illustration frame: the clock under reduce motion and pause, the snapshot painting reads,
// and the canvas in a QML view.
#include "illustration/hero_canvas.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/illustration/qml_setup.h"
#include "core/l10n.h"
#include "design/fonts.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "design/theme.h"
#include "ui/common/l10n_binding.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;
using testing::writeQml;

class HeroCanvasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::registerOnce(); }
  void SetUp() override {
    window.resize(100, 80);
    canvas = new HeroCanvas(
        QSizeF(100, 80),
        [this](QPainter& p, const Scene& scene) {
          seen.push_back(scene);
          p.fillRect(QRectF(0, 0, 100, 80), scene.color(u"accent"_s));
        },
        window.contentItem());
    canvas->setSize(QSizeF(100, 80));
    canvas->setNow([this] { return now; });
    canvas->setUpdateStart(now.addSecs(-3));
  }
  void TearDown() override {
    design::SystemTraits::shared().overrideReduceMotion(std::nullopt);
    design::Look::shared().setStyle(design::AppStyle::pulse);
    core::L10n::shared().setLang(u"en"_s);
  }
  // Shows the window and waits until the canvas painted again.
  bool painted() {
    const size_t before = seen.size();
    if (!window.isVisible()) window.show();
    return QTest::qWaitFor([&] { return seen.size() > before; }, 5000);
  }

  QDateTime now = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);
  QQuickWindow window;
  HeroCanvas* canvas = nullptr;  // owned by the window's content item
  std::vector<Scene> seen;
};

TEST_F(HeroCanvasTest, ReduceMotionPaintsTheEndAndAsksForNoFrames) {
  design::SystemTraits::shared().overrideReduceMotion(true);
  canvas->setUpdateArrived(true);
  ASSERT_TRUE(painted());
  EXPECT_EQ(seen.back().clock, (UClock{kStillTime, true, true}));
  EXPECT_FALSE(canvas->ticking());
  const size_t paints = seen.size();
  now = now.addSecs(5);
  QTest::qWait(300);
  EXPECT_EQ(seen.size(), paints) << "no frames were to be asked for";

  const QImage image = window.grabWindow();
  EXPECT_EQ(image.pixelColor(50, 40),
            design::Palette::shared().color(u"accent"_s, design::AppStyle::pulse,
                                            design::SystemTraits::shared().traits()));

  // Reduce motion off again: the timeline runs from its start.
  design::SystemTraits::shared().overrideReduceMotion(false);
  EXPECT_TRUE(canvas->ticking());
  ASSERT_TRUE(painted());
  EXPECT_EQ(seen.back().clock, (UClock{8, false, true}));
}

TEST_F(HeroCanvasTest, PausedItStandsStillAndResumesAtRealElapsedTime) {
  design::SystemTraits::shared().overrideReduceMotion(false);
  ASSERT_TRUE(painted());
  EXPECT_TRUE(canvas->ticking());
  EXPECT_EQ(seen.back().clock.t, 3);
  now = now.addSecs(1);
  ASSERT_TRUE(painted());
  EXPECT_EQ(seen.back().clock.t, 4) << "every frame reads the clock";

  canvas->setMotionPaused(true);
  EXPECT_FALSE(canvas->ticking());
  now = now.addSecs(10);
  QTest::qWait(200);
  const size_t paints = seen.size();
  EXPECT_EQ(seen.back().clock.t, 4) << "the last frame stays";
  QTest::qWait(200);
  EXPECT_EQ(seen.size(), paints) << "paused, no frames";

  // A change of look while paused repaints the same moment in the new colours.
  design::Look::shared().setStyle(design::AppStyle::signal);
  ASSERT_TRUE(painted());
  EXPECT_EQ(seen.back().clock.t, 4);
  EXPECT_EQ(seen.back().color(u"accent"_s), design::Palette::shared().signal().value(u"accent"_s));
  EXPECT_EQ(seen.back().updateDesign(), UpdateDesign::I);

  canvas->setMotionPaused(false);
  EXPECT_TRUE(canvas->ticking());
  ASSERT_TRUE(painted());
  EXPECT_EQ(seen.back().clock.t, 14) << "real time since the start, not time since the pause";
}

TEST_F(HeroCanvasTest, TheSnapshotCarriesVersionsLanguageAndType) {
  design::SystemTraits::shared().overrideReduceMotion(true);
  canvas->setOldVersion(u"2.4"_s);
  canvas->setNewVersion(u"2.10"_s);
  core::L10n::shared().setLang(u"fa"_s);
  ASSERT_TRUE(painted());
  const Scene& scene = seen.back();
  EXPECT_EQ(scene.versions, (UpdateVersions{u"2.4"_s, u"2.10"_s}));
  EXPECT_EQ(scene.fonts.lang, u"fa"_s);
  EXPECT_TRUE(scene.rightToLeft());
  EXPECT_EQ(scene.fonts.hasVazirmatn, core::L10n::shared().hasVazirmatn());
  EXPECT_EQ(scene.updateDesign(), UpdateDesign::H);
  EXPECT_EQ(scene.color(u"no such token"_s), design::Palette::kMissing);
}

TEST_F(HeroCanvasTest, RendersOffscreenInQmlWithoutWarnings) {
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Illustration
Window {
  width: 160; height: 120; visible: true
  property alias canvas: hero
  HeroCanvas {
    id: hero
    anchors.fill: parent
    updateStart: new Date(Date.now() - 2000)
    updateArrived: true
    motionPaused: true
    oldVersion: "1.0"; newVersion: "1.0"
  }
})"));
  ASSERT_NE(view.root(), nullptr);
  EXPECT_TRUE(view.waitForFrame());
  auto* hero = view.root()->property("canvas").value<HeroCanvas*>();
  ASSERT_NE(hero, nullptr);
  EXPECT_FALSE(hero->ticking());
  EXPECT_NEAR(hero->scene().clock.t, 2, 1);
  EXPECT_TRUE(hero->scene().clock.arrived);
  EXPECT_EQ(hero->scene().versions.newVersion, u"1.0"_s);
}

TEST_F(HeroCanvasTest, TheWindowsInheritedPauseStopsItToo) {
  design::SystemTraits::shared().overrideReduceMotion(false);
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Design
import Tolvo.Illustration
Window {
  width: 100; height: 100; visible: true
  property alias canvas: hero
  property bool inactive: false
  Item {
    anchors.fill: parent
    Environment.motionPaused: inactive
    Item { HeroCanvas { id: hero; width: 50; height: 50 } }
  }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* hero = view.root()->property("canvas").value<HeroCanvas*>();
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->ticking());
  view.root()->setProperty("inactive", true);
  EXPECT_FALSE(hero->ticking());
  view.root()->setProperty("inactive", false);
  EXPECT_TRUE(hero->ticking());
  hero->setMotionPaused(true);
  EXPECT_FALSE(hero->ticking()) << "its own flag pauses it as well";
}

}  // namespace
}  // namespace illustration
