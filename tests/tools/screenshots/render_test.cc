// The renderer: the same state and options give the same pixels, the clock's reading and
// the language change them, illustrations stand at their state's moment, a broken view
// reports its warnings, and an image with nothing drawn on it counts as blank.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QThread>

#include "design/fonts.h"
#include "design/palette.h"
#include "design/tokens.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "screenshots/render.h"

// Renders catalogue states to images and compares the pixels, so the QML module's static plugin
// has to be linked in here for its types to be found. One Renderer serves the whole fixture, which
// lets the tests show that nothing from an earlier picture survives into a later one. Each test
// looks up a state, renders it with some options and compares images or reads the warnings. The
// last test needs no renderer and covers the blank check the others rely on.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace screenshots {
namespace {

using namespace Qt::StringLiterals;

class RendererTest : public ::testing::Test {
 protected:
  // Tokens and substitute fonts come before the renderer is created, so its first picture already
  // uses them. If the tokens fail to load, the renderer stays null.
  static void SetUpTestSuite() {
    ASSERT_TRUE(design::Palette::load(design::tokensPath()));
    design::Fonts::substituteSystemFonts();
    renderer = new Renderer();
  }
  static void TearDownTestSuite() {
    delete renderer;
    renderer = nullptr;
  }

  static Renderer* renderer;
  // Built anew for each test, unlike the shared renderer.
  const Registry states = catalogue();
};

Renderer* RendererTest::renderer = nullptr;

TEST_F(RendererTest, TheSameStateAndOptionsGiveTheSamePixels) {
  const State* toast = states.find(u"Toast"_s, u"shown"_s);
  ASSERT_NE(toast, nullptr);
  Options options;
  options.seconds = 0.1;  // mid-animation: the clock, not the wall, decides the frame
  const Rendering first = renderer->render(*toast, options);
  const Rendering second = renderer->render(*toast, options);
  ASSERT_FALSE(second.image.isNull());
  EXPECT_TRUE(first.warnings.isEmpty()) << first.warnings.join(u'\n').toStdString();
  // Without this, two empty pictures would pass as equal.
  ASSERT_FALSE(blank(first.image));
  EXPECT_EQ(first.image, second.image);
  // Another view drawn in between leaves nothing behind either.
  const State* banner = states.find(u"Banner"_s, u"long-text"_s);
  ASSERT_NE(banner, nullptr);
  (void)renderer->render(*banner, Options());
  EXPECT_EQ(renderer->render(*toast, options).image, first.image);
}

TEST_F(RendererTest, ADaemonSetUpAStateHandsTheViewsGoesWithIt) {
  const State* panel = states.find(u"MenuBarPanel"_s, u"problemDanger"_s);
  ASSERT_NE(panel, nullptr);
  // The reference picture is taken before any HelperNotice state is drawn, then compared with one
  // taken after them all.
  const QImage alone = renderer->render(*panel, Options()).image;
  int cards = 0;
  for (const State& state : states.states()) {
    if (state.view != u"HelperNotice"_s) continue;
    (void)renderer->render(state, Options());
    ++cards;
  }
  // Guards against a loop that matched no state and so proved nothing.
  ASSERT_GT(cards, 0);
  EXPECT_EQ(renderer->render(*panel, Options()).image, alone) << "no daemon notice left behind";
}

TEST_F(RendererTest, TheClockAndTheLanguageChangeThePicture) {
  const State* toast = states.find(u"Toast"_s, u"shown"_s);
  ASSERT_NE(toast, nullptr);
  Options start;
  start.seconds = 0;
  Options settled;
  Options persian;
  persian.lang = u"fa"_s;
  const QImage atStart = renderer->render(*toast, start).image;
  const QImage atRest = renderer->render(*toast, settled).image;
  EXPECT_NE(atStart, atRest);
  EXPECT_NE(renderer->render(*toast, persian).image, atRest);
}

TEST_F(RendererTest, IllustrationsStandAtTheStatesMoment) {
  // Mid-switch a millisecond of the wall's clock would show.
  const State* switching = states.find(u"HeroI"_s, u"card.switching"_s);
  const State* start = states.find(u"HeroI"_s, u"card.start"_s);
  ASSERT_NE(switching, nullptr);
  ASSERT_NE(start, nullptr);
  const Rendering first = renderer->render(*switching, Options());
  EXPECT_TRUE(first.warnings.isEmpty()) << first.warnings.join(u'\n').toStdString();
  // Lets the wall clock move on by 30 ms; a picture that followed it would differ from the first.
  QThread::msleep(30);
  EXPECT_EQ(renderer->render(*switching, Options()).image, first.image);
  Options otherTime;
  // The state's own moment wins over the time in the options, so 0.3 seconds changes nothing.
  otherTime.seconds = 0.3;
  EXPECT_EQ(renderer->render(*switching, otherTime).image, first.image) << "the state's own moment";
  EXPECT_NE(renderer->render(*start, Options()).image, first.image);
}

TEST_F(RendererTest, ABrokenViewReportsItsWarnings) {
  // The unknown type makes loading fail, and the failure must come back as warnings that name it.
  const State broken{u"Broken"_s, u"state"_s, u"NoSuchView { }"_s};
  const Rendering r = renderer->render(broken, Options());
  ASSERT_FALSE(r.warnings.isEmpty());
  EXPECT_TRUE(r.warnings.join(u'\n').contains(u"NoSuchView"_s));
}

TEST_F(RendererTest, ASetUpReachesTheViewThroughTheModel) {
  // The set-up puts "x" into the model and the QML turns red only if it sees that value; blue
  // would mean the set-up never reached the view.
  const State withModel{
      u"Probe"_s,
      u"model"_s,
      uR"(Rectangle { width: parent.width; height: 40; color: AppModel.toast === "x" ? "red" : "blue" })"_s,
      380,
      0,
      [](Fixture& f) { f.model.setToast(u"x"_s); }};
  const QImage image = renderer->render(withModel, Options()).image;
  ASSERT_FALSE(image.isNull());
  const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
  EXPECT_EQ(centre, QColor(Qt::red));
}

TEST(Blank, OneColourThroughoutIsBlank) {
  // A null image counts as blank, while a single differing pixel of the 64 below is enough to
  // count as drawn.
  EXPECT_TRUE(blank(QImage()));
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::white);
  EXPECT_TRUE(blank(image));
  image.setPixel(7, 7, qRgb(0, 0, 0));
  EXPECT_FALSE(blank(image));
}

}  // namespace
}  // namespace screenshots
