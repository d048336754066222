// The update screens' QML pieces: the text style follows the language, a block rises into
// place (at once under reduce motion), and a static shape draws our reading of path data.
#include <functional>

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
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
#include "illustration/hero_canvas.h"
#include "ui/common/l10n_binding.h"

// Loads short QML sources into a live view and checks the items that result: their properties,
// their places after mapping, and in some tests the pixels of a grabbed window. Language and
// reduce motion are process-wide settings, so a test sets them before it builds its view, and the
// fixture puts them back afterwards. Several tests then change a setting or property on the loaded
// view and read the same items again, which checks that bindings follow. Recursive helpers turn
// the item tree into lists of texts or counts, leaving out hidden branches.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace illustration {
namespace {

using namespace Qt::StringLiterals;
using testing::writeQml;

// The language and the reduce-motion override outlive a test, so the reset belongs in TearDown: it
// runs even when an ASSERT leaves the test body early. A test that sets neither can count on
// English and on no override left over from the test before it.
class UpdateQml : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::registerOnce(); }
  void TearDown() override {
    design::SystemTraits::shared().overrideReduceMotion(std::nullopt);
    core::L10n::shared().setLang(u"en"_s);
  }
};

// One view stays loaded through both languages. The second half reads the same two items again, so
// a text style worked out only at creation would fail there.
TEST_F(UpdateQml, TextStyleFollowsTheLanguage) {
  core::L10n::shared().setLang(u"fa"_s);
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Item {
  property alias body: body
  property alias heading: heading
  UText { id: body; base: 14; text: "<b>1.2</b>" }
  UText { id: heading; base: 34; weight: Font.Bold; title: true; text: "x" }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* body = view.root()->property("body").value<QQuickItem*>();
  auto* heading = view.root()->property("heading").value<QQuickItem*>();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(heading, nullptr);
  // S is the base size of 14 after the type-size setting. The expected extra spacing grows with
  // it: at a factor of 1 it is 0.125, at a factor of 2 it is 0.25.
  const double S = 14 * design::scaleFactor(design::SystemTraits::shared().typeSize());
  EXPECT_NEAR(body->property("lineSpacing").toDouble(), (22 - 21.875) * S / 14, 1e-9);
  EXPECT_EQ(body->property("font").value<QFont>().family(), u"Vazirmatn"_s);
  // As plain text, the tags in "<b>1.2</b>" are shown as characters and don't make the text bold.
  EXPECT_EQ(body->property("textFormat").toInt(), 0 /* Text.PlainText */);
  EXPECT_EQ(heading->property("font").value<QFont>().letterSpacing(), 0) << "no tracking in fa";

  core::L10n::shared().setLang(u"tr"_s);
  EXPECT_EQ(body->property("lineSpacing").toDouble(), 0);
  EXPECT_EQ(body->property("font").value<QFont>().family(), u"Geist"_s);
  // QFontInfo below gives the pixel size really used, even if the font was set in points. At 34
  // pixels the expected tracking is -0.68, and the tolerance is one step of QFont's 1/64 grid.
  const QFont title = heading->property("font").value<QFont>();
  // Of the size in logical pixels; QFont keeps spacing in 64ths.
  EXPECT_NEAR(title.letterSpacing(), -0.02 * QFontInfo(title).pixelSize(), 1.0 / 64);
  EXPECT_EQ(title.weight(), QFont::Bold);
  // Deferred deletions otherwise wait for an event loop. Running them here destroys objects given
  // up during the language change while the view and its directory still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The rising block's content, where it stands and how opaque it is.
struct Risen {
  // Top of the content in the rising block's own coordinates: 20 below its place before the rise,
  // 0 once it has arrived.
  double y;
  double opacity;
};
// The first child item is taken as the holder that moves and fades. Mapping its origin, instead of
// reading its y property, also catches a shift made by a transform. With no child the result is -1
// for both, a value none of the tests expects, so a missing holder fails the comparison.
Risen risen(QQuickItem* rise) {
  QQuickItem* holder = rise->childItems().value(0);
  if (holder == nullptr) return {-1, -1};
  return {holder->mapToItem(rise, QPointF(0, 0)).y(), holder->opacity()};
}

// Shared by the animated and the reduced test, so only the reduce-motion setting differs between
// them. The offset of 20 is the y the animated test expects at the start.
constexpr auto kRise = R"(import QtQuick
import Tolvo.Ui
Rise { delay: 0.05; dur: 0.1; dy: 20; Rectangle { width: 10; height: 10 } })";

TEST_F(UpdateQml, ABlockRisesIntoPlaceAfterItsDelay) {
  // Forced off, so that a machine with reduce motion switched on still runs the animation.
  design::SystemTraits::shared().overrideReduceMotion(false);
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, kRise));
  auto* rise = qobject_cast<QQuickItem*>(view.root());
  ASSERT_NE(rise, nullptr);
  EXPECT_EQ(rise->implicitHeight(), 10);
  // Read before the wait below, while the delay still holds the block at its starting offset and
  // fully clear.
  const Risen before = risen(rise);
  EXPECT_EQ(before.y, 20);
  EXPECT_EQ(before.opacity, 0);
  // qWaitFor keeps the event loop running, which the animation needs, and gives up after 3000 ms.
  // Once the opacity is exactly 1 the block must already be at y 0, so the movement may not finish
  // after the fade.
  EXPECT_TRUE(QTest::qWaitFor([&] { return risen(rise).opacity == 1; }, 3000));
  EXPECT_EQ(risen(rise).y, 0);
}

TEST_F(UpdateQml, UnderReduceMotionABlockIsThereAtOnce) {
  // Set before the view is built, because the block has to be in place at its first reading, with
  // no wait in between.
  design::SystemTraits::shared().overrideReduceMotion(true);
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, kRise));
  auto* rise = qobject_cast<QQuickItem*>(view.root());
  ASSERT_NE(rise, nullptr);
  EXPECT_EQ(risen(rise).y, 0);
  EXPECT_EQ(risen(rise).opacity, 1);
  // It stays in place when reduce motion is turned off later.
  design::SystemTraits::shared().overrideReduceMotion(false);
  EXPECT_EQ(risen(rise).y, 0);
  EXPECT_EQ(risen(rise).opacity, 1);
}

// The arc runs from (10, 30) to (30, 30) with radius 10, since "0e9" is simply 0, and closes along
// y 30. That leaves the upper half of a disc centred on (20, 30). The samples lie 5 above the
// centre, 5 below the flat side, and left of the disc's edge at x 10.
TEST_F(UpdateQml, AStaticShapeDrawsOurReadingOfPathData) {
  QTemporaryDir dir;
  // PathSvg alone reads "M.5.5" and "e" differently; the written-out text is plain.
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import QtQuick.Shapes
import Tolvo.Illustration
Window {
  width: 40; height: 40; visible: true; color: "white"
  property string written: SVG.absolute("M10 30a10 10 0 0 1 20 0e9Z")
  Shape {
    ShapePath {
      strokeWidth: 0; strokeColor: "transparent"; fillColor: "black"
      PathSvg { path: SVG.absolute("M10 30a10 10 0 0 1 20 0e9Z") }
    }
  }
})"));
  ASSERT_NE(view.root(), nullptr);
  // An "e" left in the text would mean that an exponent was passed on to PathSvg instead of being
  // written out.
  EXPECT_FALSE(view.root()->property("written").toString().contains(u'e'));
  ASSERT_TRUE(view.waitForFrame());
  const QImage image = qobject_cast<QQuickWindow*>(view.root())->grabWindow();
  EXPECT_EQ(image.pixelColor(20, 25), QColor(Qt::black)) << "inside the half disc";
  EXPECT_EQ(image.pixelColor(20, 35), QColor(Qt::white)) << "below its flat side";
  EXPECT_EQ(image.pixelColor(5, 25), QColor(Qt::white)) << "beside it";
}

// The instrument card, strip and tile as the update screens place them.
constexpr auto kInstrument = R"(import QtQuick
import Tolvo.Ui
import Tolvo.Illustration
Window {
  width: 400; height: 420; visible: true
  property string oldVersion: "2.4"
  property alias card: card
  Localized {
    anchors.fill: parent
    Column {
      width: 380; spacing: 12
      HeroI { id: card; width: 380; oldVersion: root.oldVersion; newVersion: "2.10" }
      HeroI { small: true; width: 380; oldVersion: "1.0"; newVersion: "1.1-beta" }
      ITile {}
    }
  }
  id: root
})";

// The texts of the card's first row that are shown.
QStringList shownTexts(QQuickItem* item) {
  QStringList texts;
  // Goes depth first in child order, so the order of the list is part of what the callers compare.
  for (QQuickItem* child : item->childItems()) {
    // A hidden item drops its whole branch, including descendants that would be visible by
    // themselves.
    if (!child->isVisible()) continue;
    const QVariant text = child->property("text");
    // Having a "base" property tells the app's UText from a plain Text, which is passed over. The
    // opacity is the item's own, not multiplied by its parents', so an entry reads like "2.4@1".
    if (text.isValid() && child->metaObject()->indexOfProperty("base") >= 0)
      texts << text.toString() + u'@' + QString::number(child->opacity());
    texts << shownTexts(child);
  }
  return texts;
}

TEST_F(UpdateQml, InstrumentViewsDrawInBothDirectionsWithoutWarnings) {
  // Without motion the card is in its final state from the start, so the exact opacities below
  // don't depend on when the frame came.
  design::SystemTraits::shared().overrideReduceMotion(true);
  for (const char* lang : {"en", "fa"}) {
    core::L10n::shared().setLang(QString::fromUtf8(lang));
    QTemporaryDir dir;
    harness::QmlView view(writeQml(dir, kInstrument));
    ASSERT_NE(view.root(), nullptr) << lang;
    ASSERT_TRUE(view.waitForFrame()) << lang;
    auto* card = view.root()->property("card").value<QQuickItem*>();
    ASSERT_NE(card, nullptr);
    // The card is 380 wide with 14 of padding on each side, which leaves 352 for the scope; 352 /
    // 2.421875 is about 145.3, so the whole height is about 227.3.
    EXPECT_NEAR(card->height(), 14 + 42 + 12 + (380 - 28) / 2.421875 + 14, 1)
        << "readout 42 high, the scope at 310 : 128";
    // Under reduce motion the new version stands in accent; the old one is struck through.
    const QString isolate = u"\u2066%1\u2069"_s;
    // The new version is in the tree twice, one copy clear and one opaque, and both are listed
    // because opacity 0 doesn't make an item invisible. The isolate characters around each version
    // keep its digits and dots in order inside right-to-left text.
    EXPECT_EQ(shownTexts(card),
              (QStringList{isolate.arg(u"2.4"_s) + u"@1"_s, isolate.arg(u"2.10"_s) + u"@0"_s,
                           isolate.arg(u"2.10"_s) + u"@1"_s}))
        << lang;
    // Equal versions: neither the old text nor the arrow.
    view.root()->setProperty("oldVersion", u"2.10"_s);
    // Only the two copies of the new version are left of the three entries.
    EXPECT_EQ(shownTexts(card).size(), 2) << lang;
  }
}

TEST_F(UpdateQml, AVersionShownAsTextIsNotCutAtTheCellsEdge) {
  design::SystemTraits::shared().overrideReduceMotion(true);
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Window {
  width: 400; height: 300; visible: true; color: "white"
  HeroI { x: 20; y: 20; width: 360; oldVersion: "2.4"; newVersion: "2.5-beta" }
})"));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  const QImage image = qobject_cast<QQuickWindow*>(view.root())->grabWindow();
  // Looked up for the style and traits in force, so the comparison holds in whichever appearance
  // the view was drawn.
  const QColor accent = design::Palette::shared().color(u"accent"_s, design::Look::shared().style(),
                                                        design::SystemTraits::shared().traits());
  // The new version in accent, in the readout's 42 points at the row's leading end: the
  // text is wider than the three cells (105 points from x 34) and reaches into the margin.
  int left = image.width();
  // Only exact matches count, so blended edge pixels are skipped. If no accent pixel is found,
  // left stays at the image width and the first check below fails.
  for (int y = 34; y < 34 + 42; ++y)
    for (int x = 0; x < 200; ++x)
      if (image.pixelColor(x, y) == accent) left = std::min(left, x);
  EXPECT_LT(left, 34 - 6);
  EXPECT_GT(left, 20) << "within the card";
}

TEST_F(UpdateQml, FitWidthShrinksContentAsAWholeAndGivesExtraWidthToIt) {
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Item {
  property alias fit: fit
  property alias content: content
  FitWidth { id: fit; w: 340; h: 341; Rectangle { id: content; anchors.fill: parent } }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* fit = view.root()->property("fit").value<QQuickItem*>();
  auto* content = view.root()->property("content").value<QQuickItem*>();
  ASSERT_NE(fit, nullptr);
  ASSERT_NE(content, nullptr);
  // With no width set from outside, the item takes its design size, w by h.
  EXPECT_EQ(QSizeF(fit->width(), fit->height()), QSizeF(340, 341)) << "no width offered";
  const struct {
    double offered;
    double height;
    double laidOut;  // the content's own width, before it is shrunk
    QRectF shown;    // where it shows, within the fit
  } cases[] = {
      {170, 170.5, 340, {0, 0, 170, 170.5}},
      {500, 341, 500, {0, 0, 500, 341}},
      {340, 341, 340, {0, 0, 340, 341}},
  };
  // The same item is resized from case to case. At 170 the scale is 170 / 340 = 0.5: the content
  // is still laid out 340 wide but shows at 170 by 170.5. At 500 the scale stays 1 and the content
  // itself widens, with the height unchanged. The last case, exactly 340, also checks the way back
  // from the wider layout.
  for (const auto& c : cases) {
    fit->setWidth(c.offered);
    EXPECT_DOUBLE_EQ(fit->height(), c.height) << c.offered;
    EXPECT_DOUBLE_EQ(content->width(), c.laidOut) << c.offered;
    // Mapping takes the scale into account, which the content's own width does not.
    const QRectF shown = content->mapRectToItem(fit, content->boundingRect());
    EXPECT_NEAR(shown.x(), c.shown.x(), 1e-9) << c.offered;
    EXPECT_NEAR(shown.y(), c.shown.y(), 1e-9) << c.offered;
    EXPECT_NEAR(shown.width(), c.shown.width(), 1e-9) << c.offered;
    EXPECT_NEAR(shown.height(), c.shown.height(), 1e-9) << c.offered;
  }
}

// The first two crates follow root.oldVersion, so one property change reaches both; the third has
// fixed versions and goes through UpdateHero at a narrow width.
constexpr auto kIsometric = R"(import QtQuick
import Tolvo.Ui
Window {
  id: root
  width: 520; height: 900; visible: true
  property string oldVersion: "2.4"
  property alias compact: compact
  property alias large: large
  property alias picked: picked
  Localized {
    anchors.fill: parent
    Column {
      width: 500
      HeroH { id: compact; width: 500; small: true; oldVersion: root.oldVersion; newVersion: "2.10" }
      HeroH { id: large; width: 340; oldVersion: root.oldVersion; newVersion: "2.10" }
      UpdateHero { id: picked; width: 174; design: "H"; small: true; oldVersion: "2.4"; newVersion: "2.10" }
    }
  }
})";

TEST_F(UpdateQml, TheCrateTakesTheFullWidthAndShowsTheVersionsOnTheReadingSide) {
  design::SystemTraits::shared().overrideReduceMotion(true);
  for (const char* lang : {"en", "fa"}) {
    core::L10n::shared().setLang(QString::fromUtf8(lang));
    QTemporaryDir dir;
    harness::QmlView view(writeQml(dir, kIsometric));
    ASSERT_NE(view.root(), nullptr) << lang;
    ASSERT_TRUE(view.waitForFrame()) << lang;
    auto* compact = view.root()->property("compact").value<QQuickItem*>();
    auto* large = view.root()->property("large").value<QQuickItem*>();
    auto* picked = view.root()->property("picked").value<QQuickItem*>();
    ASSERT_NE(compact, nullptr);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(compact->width(), 500);
    EXPECT_EQ(compact->height(), 164) << "never lower than 164";
    EXPECT_EQ(large->implicitWidth(), 340);
    // Offered half its design width, the compact crate shows at half size.
    EXPECT_DOUBLE_EQ(picked->height(), 82) << lang;
    const QString isolate = u"\u2066%1\u2069"_s;
    EXPECT_EQ(shownTexts(compact),
              (QStringList{isolate.arg(u"2.4"_s) + u"@1"_s, isolate.arg(u"2.10"_s) + u"@1"_s}))
        << lang;
    // The old version on the reading side's start, the new one at its end.
    QQuickItem* oldText = nullptr;
    QQuickItem* newText = nullptr;
    // A std::function, because the lambda has to call itself. The versions are matched with their
    // isolates, and a later match replaces an earlier one.
    const std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
      for (QQuickItem* child : item->childItems()) {
        const QString text = child->property("text").toString();
        if (text == isolate.arg(u"2.4"_s)) oldText = child;
        if (text == isolate.arg(u"2.10"_s)) newText = child;
        find(child);
      }
    };
    find(compact);
    ASSERT_NE(oldText, nullptr);
    ASSERT_NE(newText, nullptr);
    // Both origins are mapped to the crate view, so they compare correctly however deeply each
    // text is nested.
    const double oldX = oldText->mapToItem(compact, QPointF()).x();
    const double newX = newText->mapToItem(compact, QPointF()).x();
    // The compact crate stands at the reading side's start too.
    QQuickItem* crate = nullptr;
    // Types defined in QML get a generated suffix on their class name, so the name is searched for
    // a part and not compared whole.
    for (QQuickItem* child : compact->childItems())
      if (QString::fromUtf8(child->metaObject()->className()).contains(u"HCrate"_s)) crate = child;
    ASSERT_NE(crate, nullptr);
    const double crateX = crate->x();
    // From left to right, Persian shows new version, old version, crate; English shows the exact
    // mirror of that.
    if (QString::fromUtf8(lang) == u"fa"_s) {
      EXPECT_GT(oldX, newX);
      EXPECT_GT(crateX, oldX);
    } else {
      EXPECT_LT(oldX, newX);
      EXPECT_LT(crateX, oldX);
    }
    // An unchanged version is shown once.
    view.root()->setProperty("oldVersion", u"2.10"_s);
    EXPECT_EQ(shownTexts(large), (QStringList{isolate.arg(u"2.10"_s) + u"@1"_s})) << lang;
  }
}

TEST_F(UpdateQml, TheIllustrationFollowsTheDesign) {
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Item {
  width: 380
  property alias hero: hero
  UpdateHero { id: hero; width: 380; design: "I"; oldVersion: "2.4"; newVersion: "2.10" }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* hero = view.root()->property("hero").value<QQuickItem*>();
  ASSERT_NE(hero, nullptr);
  // Looks only at visible direct children, and matches the start of the class name because of the
  // generated suffix. An illustration that is kept but hidden counts as not shown.
  const auto shown = [hero](const char* type) {
    for (QQuickItem* child : hero->childItems())
      if (child->isVisible() &&
          QString::fromUtf8(child->metaObject()->className()).startsWith(QString::fromUtf8(type)))
        return true;
    return false;
  };
  EXPECT_TRUE(shown("HeroI"));
  EXPECT_FALSE(shown("FitWidth"));
  const double instrumentHeight = hero->height();
  hero->setProperty("design", u"H"_s);
  EXPECT_TRUE(shown("FitWidth"));
  EXPECT_FALSE(shown("HeroI"));
  // The 380 offered is more than the large crate's 340, so nothing is shrunk.
  EXPECT_DOUBLE_EQ(hero->height(), 341) << "the large crate at full size";
  EXPECT_NE(hero->height(), instrumentHeight);
}

TEST_F(UpdateQml, TileRowPutsItsTextsBesideTheTileOnTheReadingSide) {
  for (const char* lang : {"en", "fa"}) {
    core::L10n::shared().setLang(QString::fromUtf8(lang));
    QTemporaryDir dir;
    harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Localized {
  width: 300; height: 80
  property alias text: text
  TileRow { width: 300; Text { id: text; text: "Title" } }
})"));
    ASSERT_NE(view.root(), nullptr) << lang;
    auto* text = view.root()->property("text").value<QQuickItem*>();
    ASSERT_NE(text, nullptr);
    // The column that holds the texts.
    QQuickItem* column = text->parentItem();
    ASSERT_NE(column, nullptr);
    const QRectF box = column->mapRectToItem(qobject_cast<QQuickItem*>(view.root()),
                                             QRectF(0, 0, column->width(), column->height()));
    // The tile is 56 wide and 14 points stand between it and the texts.
    const QRectF expected =
        std::string_view(lang) == "fa" ? QRectF(0, 0, 230, 0) : QRectF(70, 0, 230, 0);
    // 300 - 56 - 14 leaves 230 for the texts. They start at 70 in English, after the tile and gap,
    // and at 0 in Persian, where the tile is on the right. Only x and width are compared; the
    // zeros in the expected rectangle are fillers.
    EXPECT_NEAR(box.x(), expected.x(), 1e-9) << lang;
    EXPECT_NEAR(box.width(), expected.width(), 1e-9) << lang;
  }
}

// The visible items of a kind under `item`.
int shown(QQuickItem* item, const char* className) {
  int count = 0;
  for (QQuickItem* child : item->childItems()) {
    if (!child->isVisible()) continue;
    // inherits() also accepts subclasses of the named C++ class. The search goes on below a match,
    // so nested items of the same kind are counted too.
    if (child->inherits(className)) ++count;
    count += shown(child, className);
  }
  return count;
}

TEST_F(UpdateQml, NotesShowTheirRowsMarksAndSeparators) {
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Window {
  width: 360; height: 600; visible: true
  property alias notes: notes
  UpdateNotes { id: notes; width: 360; design: "H"; notes: [] }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* notes = view.root()->property("notes").value<QQuickItem*>();
  ASSERT_NE(notes, nullptr);
  EXPECT_FALSE(notes->isVisible()) << "no notes: not even the heading";

  const QStringList five{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
  const struct {
    const char* design;
    QStringList notes;
    bool heading;
    // Separators stand between rows of the ruled list, so five notes have 4 and a single note has
    // none.
    int ticks, squares, separators;
  } cases[] = {
      {"H", {u"a"_s}, true, 1, 0, 0},
      {"H", five, true, 5, 0, 4},
      {"I", five, true, 0, 5, 0},
      {"I", five, false, 0, 5, 0},
  };
  // One item goes through all the cases, so the marks of the former design must be gone after a
  // switch. The last two cases differ only in the heading.
  for (const auto& c : cases) {
    notes->setProperty("design", QString::fromUtf8(c.design));
    notes->setProperty("heading", c.heading);
    notes->setProperty("notes", c.notes);
    // Rows are positioned ahead of a frame, so the height is read only after one has been drawn.
    ASSERT_TRUE(view.waitForFrame());
    ASSERT_TRUE(notes->isVisible());
    EXPECT_EQ(shown(notes, "illustration::TickMarkItem"), c.ticks) << c.design;
    EXPECT_EQ(shown(notes, "illustration::BitMarkItem"), c.squares) << c.design;
    EXPECT_EQ(shown(notes, "QQuickShape"), c.separators) << c.design;
    // Rows of the ruled list are 40 points high at least.
    if (std::string_view(c.design) == "H") {
      EXPECT_GE(notes->height(), 40.0 * static_cast<double>(c.notes.size())) << c.design;
    }
    const QString texts = shownTexts(notes).join(u' ');
    // The heading is looked up in the current language, so the check isn't tied to its wording.
    EXPECT_EQ(texts.contains(core::L10n::shared().text(u"update.notes"_s)), c.heading) << c.design;
  }
}

}  // namespace
}  // namespace illustration
