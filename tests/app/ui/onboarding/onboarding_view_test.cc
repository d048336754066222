// The onboarding blocks and the privacy screen as drawn: the step track's colours, the
// top bar with and without its back button and Escape, the backdrop's dots by look, the
// frame's scale, the page's scrolling, the privacy screen's parts by form, and the slides'
// route drawing (paused under reduce motion) and plan meter and slots.
#include <gtest/gtest.h>
#include <QFile>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/view_setup.h"
#include "core/account.h"
#include "design/look.h"
#include "design/onboarding_slides.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "ui/onboarding/privacy_screen.h"
#include "ui/screen_types.h"

// The module is linked in as a static plugin. This names its plugin class so that the linker keeps
// it; without the reference the probes' `import Tolvo.Ui` could not be resolved at run time.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// The model behind the `AppModel` singleton of the view being loaded.
model::AppModel* current = nullptr;

class OnboardingView : public ::testing::Test {
 protected:
  // GoogleTest runs this once for each suite, and `PrivacyView` below inherits it, so it can run
  // twice in one process. The static flag keeps the registrations under "Tolvo.Model" to a single
  // pass.
  static void SetUpTestSuite() {
    testing::registerViewTypes();
    static const bool once = [] {
      registerScreens();
      qmlRegisterUncreatableMetaObject(model::staticMetaObject, "Tolvo.Model", 1, 0, "Model",
                                       u"The model's enumerations only"_s);
      // The registration lasts for the whole process while each test has its own model. The
      // factory therefore reads `current` when an engine first asks for the singleton, instead of
      // capturing one model here.
      qmlRegisterSingletonType<model::AppModel>(
          "Tolvo.Model", 1, 0, "AppModel", [](QQmlEngine*, QJSEngine*) -> QObject* {
            // An engine normally takes ownership of what a singleton factory returns and deletes
            // it with itself. `model_` already owns this object, so without the explicit C++
            // ownership it would be destroyed twice.
            QQmlEngine::setObjectOwnership(current, QQmlEngine::CppOwnership);
            return current;
          });
      return true;
    }();
    (void)once;
  }
  // The model has to exist and be published in `current` before a test loads its view, because the
  // first use of `AppModel` in QML fetches it from there.
  void SetUp() override {
    model_ = bench.make();
    current = model_.get();
  }
  // The look is shared by the whole process, so it goes back to pulse here. Tests that never set a
  // style, such as the step label's and the backdrop's, count on starting in pulse.
  void TearDown() override {
    design::Look::shared().setStyle(design::AppStyle::pulse);
    current = nullptr;
  }

  // A window `width` × `height` holding `body`, with the palette colours the tests compare.
  QUrl window(const QString& body, int width = 400, int height = 300) {
    // The counter gives each call its own file, Probe1.qml, Probe2.qml and so on, so a loop's next
    // case does not overwrite the file of the one before.
    const QString path = dir.filePath(u"Probe%1.qml"_s.arg(++files));
    QFile file(path);
    // The body is filled in last, after width and height, so a percent sign inside it is not taken
    // for one of their placeholders. Callers fill the body's own %1 and %2 before they pass it in.
    const QString text =
        uR"(import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Ui
Window {
  width: %1; height: %2; visible: true
  readonly property color accent: P.accent
  readonly property color borderStrong: P.borderStrong
%3
})"_s.arg(width)
            .arg(height)
            .arg(body);
    // A failed write is recorded but the address is still returned; the test then stops at its own
    // check that the root is not null.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    // `file` closes and flushes when the function returns, so the text is complete on disk before
    // the caller's view loads it.
    return QUrl::fromLocalFile(path);
  }

  // Every item under `root` with the name, in drawing order.
  static QList<QQuickItem*> all(QQuickItem* root, const QString& name) {
    // Walks the visual tree depth first, a match before the matches inside it and siblings in
    // their child order. Delegates made by a repeater are found this way too, since they are
    // visual children. `root` itself is not tested, and hidden items are included.
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
      if (child->objectName() == name) found.push_back(child);
      found.append(all(child, name));
    }
    return found;
  }
  static QQuickItem* item(const harness::QmlView& view, const char* property) {
    // The probes expose the item as an alias on their root. A missing or mistyped alias converts
    // to a null pointer, which the expectation reports under the property's name; ASSERT cannot be
    // used in a function that returns a value.
    auto* found = view.root()->property(property).value<QQuickItem*>();
    EXPECT_NE(found, nullptr) << property;
    return found;
  }
  static QQuickItem* one(QQuickItem* root, const char* name) {
    // Fails on a duplicate as well as on a missing name, so a test cannot silently look at the
    // wrong one of two items. `value(0)` yields null for an empty list, where an index would
    // assert.
    const auto found = all(root, QString::fromLatin1(name));
    EXPECT_EQ(found.size(), 1) << name;
    return found.value(0);
  }
  static QQuickWindow* asWindow(const harness::QmlView& view) {
    return qobject_cast<QQuickWindow*>(view.root());
  }

  // Members are destroyed in reverse order, so `model_` goes before the bench that made it. Views
  // are locals of the test bodies and are gone before either.
  ModelBench bench;
  std::unique_ptr<model::AppModel> model_;
  QTemporaryDir dir;
  int files = 0;
};

// A step counts as reached up to and including the current one, and a connector takes the state of
// the step it leads to. At step 2 of 3, marks 1 and 2 are accent and mark 3 is not; the connector
// to step 2 is accent and the one to step 3 is not.
TEST_F(OnboardingView, TheStepTrackColoursReachedStepsInTheSignalLook) {
  design::Look::shared().setStyle(design::AppStyle::signal);
  const struct {
    int index;
    int count;
    QList<bool> marksReached;
    QList<bool> connectorsReached;  // the shown connectors, from step 2 on
  } cases[] = {
      {1, 2, {true, false}, {false}},
      {2, 2, {true, true}, {true}},
      {1, 1, {true}, {}},
      {2, 3, {true, true, false}, {true, false}},
  };
  for (const auto& c : cases) {
    // Puts both numbers into one trace value: step 1 of 2 shows as 12, step 2 of 3 as 23.
    SCOPED_TRACE(c.index * 10 + c.count);
    harness::QmlView view(
        window(uR"(property alias label: label
  OnboardingStepLabel { id: label; index: %1; count: %2 })"_s.arg(c.index)
                   .arg(c.count)));
    ASSERT_NE(view.root(), nullptr);
    const QColor accent = view.root()->property("accent").value<QColor>();
    const QColor strong = view.root()->property("borderStrong").value<QColor>();
    // The checks below tell reached from unreached by colour alone, so they would mean nothing if
    // the palette gave both the same colour.
    ASSERT_NE(accent, strong);
    QQuickItem* label = item(view, "label");
    EXPECT_TRUE(one(label, "track")->isVisible());
    QList<bool> marks;
    for (QQuickItem* mark : all(label, u"mark"_s)) {
      const QColor colour = mark->property("color").value<QColor>();
      // The list keeps only "accent or not", so a third, wrong colour would pass as an unreached
      // step without this check.
      EXPECT_TRUE(colour == accent || colour == strong);
      marks.push_back(colour == accent);
    }
    EXPECT_EQ(marks, c.marksReached);
    QList<bool> connectors;
    // Hidden connectors are skipped, which is why a single step expects an empty list and two
    // steps expect one entry.
    for (QQuickItem* connector : all(label, u"connector"_s))
      if (connector->isVisible())
        connectors.push_back(connector->property("color").value<QColor>() == accent);
    EXPECT_EQ(connectors, c.connectorsReached);
    EXPECT_EQ(one(label, "text")->property("text").toString(),
              u"Step %1 of %2"_s.arg(c.index).arg(c.count));
  }
}

TEST_F(OnboardingView, ThePulseStepLabelIsTextAlone) {
  harness::QmlView view(
      window(uR"(property alias label: label
  OnboardingStepLabel { id: label; index: 1; count: 2 })"_s));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* label = item(view, "label");
  EXPECT_FALSE(one(label, "track")->isVisible());
  // Hiding the track is not enough: it must also leave no width or spacing behind, so the label is
  // exactly as wide as its text.
  EXPECT_EQ(label->implicitWidth(), one(label, "text")->implicitWidth());
}

// The outer Item holds the focus and counts in `passedOn` the Escapes that the bar leaves alone,
// while `backs` counts those the bar turns into a back action. Without `hasBack` the %1 line is
// empty, so the same probe covers both forms.
TEST_F(OnboardingView, TheTopBarsBackButtonAndEscapeOnlyWithBack) {
  for (const bool withBack : {true, false}) {
    SCOPED_TRACE(withBack);
    harness::QmlView view(
        window(uR"(property int backs: 0
  property int passedOn: 0
  property alias bar: bar
  Item {
    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: passedOn++
    OnboardingTopBar {
      id: bar
      width: 300
      backLabel: "Back"
      %1
      Rectangle { objectName: "trailing"; width: 40; height: 10 }
    }
  })"_s.arg(withBack ? u"hasBack: true; onBack: backs++"_s : QString())));
    ASSERT_NE(view.root(), nullptr);
    ASSERT_TRUE(view.waitForFrame());
    QQuickItem* bar = item(view, "bar");
    QQuickItem* back = one(bar, "back");
    QQuickItem* trailing = all(bar, u"trailing"_s).last();
    EXPECT_EQ(back->isVisible(), withBack);
    QQuickWindow* win = asWindow(view);
    win->requestActivate();
    QTest::keyClick(win, Qt::Key_Escape);
    // One key press must move exactly one of the two counters: the bar either takes Escape or lets
    // it through, never both.
    EXPECT_EQ(view.root()->property("backs").toInt(), withBack ? 1 : 0);
    EXPECT_EQ(view.root()->property("passedOn").toInt(), withBack ? 0 : 1);
    if (withBack) {
      EXPECT_EQ(back->x(), -8) << "pulled towards the leading edge";
      EXPECT_EQ(back->width(), 28);
      // The trailing item is 40 wide in a 300 wide bar, so its left edge belongs at 260.
      EXPECT_EQ(trailing->mapToItem(bar, QPointF()).x(), 300 - 40) << "at the trailing edge";
      // The button is 28 wide, so 14 is its middle; the point is mapped to the scene because mouse
      // events are sent in window coordinates.
      const QPointF centre = back->mapToScene(QPointF(14, 14));
      QTest::mouseClick(win, Qt::LeftButton, {}, centre.toPoint());
      // One back came from Escape above and the second comes from this click.
      EXPECT_EQ(view.root()->property("backs").toInt(), 2);
    } else {
      EXPECT_EQ(trailing->mapToItem(bar, QPointF()).x(), 0) << "alone, at the leading edge";
      // The bar's natural width is that of its only visible content, the 40 wide rectangle. A
      // hidden back button or a spacer that still took room would make it larger.
      EXPECT_EQ(bar->implicitWidth(), 40) << "no spacer";
    }
  }
}

TEST_F(OnboardingView, TheBackdropHasDotsOnlyInTheSignalLook) {
  harness::QmlView view(
      window(uR"(property alias backdrop: backdrop
  OnboardingBackdrop { id: backdrop; anchors.fill: parent })"_s));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  QQuickItem* dots = one(item(view, "backdrop"), "dots");
  EXPECT_FALSE(dots->isVisible());
  // The style changes while the view is alive, so this also proves that the dots follow the look
  // through a binding and need no reload.
  design::Look::shared().setStyle(design::AppStyle::signal);
  EXPECT_TRUE(dots->isVisible());
  EXPECT_TRUE(dots->property("throughEdges").toBool());
  // 400 × 300 is the default size of `window()`, so the dots cover the whole backdrop.
  EXPECT_EQ(dots->size(), QSizeF(400, 300));
}

// The art shrinks to fit the frame's height but never grows past its own 340. At 170 the scale is
// 170 / 340 = 0.5, so the 400 wide art is drawn 200 wide and starts at (400 - 200) / 2 = 100. At
// 400 the scale stays 1 and the spare 60 is split, 30 above and 30 below.
TEST_F(OnboardingView, TheFrameShrinksTheArtAndCentresIt) {
  const struct {
    int height;
    QRectF art;  // the art's 340-high box as drawn, in the frame
  } cases[] = {
      {170, QRectF(100, 0, 200, 170)},
      {400, QRectF(0, 30, 400, 340)},
      {340, QRectF(0, 0, 400, 340)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    harness::QmlView view(
        window(uR"(property alias frame: frame
  OnboardingFrame { id: frame; width: 400; height: %1 })"_s.arg(c.height),
               400, 400));
    ASSERT_NE(view.root(), nullptr);
    ASSERT_TRUE(view.waitForFrame());
    QQuickItem* frame = item(view, "frame");
    QQuickItem* art = one(frame, "art");
    // An item's width and height do not include its scale, so the rectangle is mapped into the
    // frame to compare what is really drawn.
    EXPECT_EQ(art->mapRectToItem(frame, QRectF(0, 0, art->width(), art->height())), c.art);
  }
}

// Each form is tried at the last height that fits the 301 high page and at one point more. The
// pane's insets are smaller, 8 above and 24 below instead of 32 and 32, so its limit is 269 where
// the other form's is 237.
TEST_F(OnboardingView, TheScreenScrollsOnlyWhenItsContentDoesNotFit) {
  const struct {
    bool pane;
    int contentHeight;
    QPointF origin;
    bool scrolls;
  } cases[] = {
      {false, 100, {32, 32}, false}, {true, 100, {24, 8}, false},
      {false, 237, {32, 32}, false},  // 32 + 237 + 32 = 301: exactly fits
      {false, 238, {32, 32}, true},  {true, 269, {24, 8}, false},  // 8 + 269 + 24: fits
      {true, 270, {24, 8}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentHeight);
    harness::QmlView view(
        window(uR"(property alias page: page
  property alias block: block
  OnboardingScreen { id: page; width: 300; height: 301; pane: %1
    Rectangle { id: block; width: parent.width; height: %2 } })"_s
                   .arg(c.pane ? u"true"_s : u"false"_s)
                   .arg(c.contentHeight)));
    ASSERT_NE(view.root(), nullptr);
    ASSERT_TRUE(view.waitForFrame());
    QQuickItem* page = item(view, "page");
    QQuickItem* block = item(view, "block");
    EXPECT_EQ(page->property("scrolls").toBool(), c.scrolls);
    // The page's own `scrolls` and the scroller's `interactive` are checked separately, so a page
    // that fits cannot still be dragged.
    EXPECT_EQ(one(page, "scroller")->property("interactive").toBool(), c.scrolls);
    EXPECT_EQ(block->mapToItem(page, QPointF()), c.origin);
    // The side inset equals the origin's x and applies on both sides: 300 - 2 × 32 = 236 for the
    // plain page, 300 - 2 × 24 = 252 for the pane.
    EXPECT_EQ(block->width(), 300 - 2 * c.origin.x());
  }
}

TEST_F(OnboardingView, TheTextButtonIsAtLeast28HighAndFadesWhilePressed) {
  harness::QmlView view(
      window(uR"(property int clicks: 0
  property alias button: button
  OnboardingTextButton { id: button; onClicked: clicks++
    Text { text: "Read"; font.pixelSize: 12 } })"_s));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  QQuickItem* button = item(view, "button");
  // The label is 12 pixel text, shorter than 28, so the height seen here comes from the button's
  // minimum and not from its content.
  EXPECT_EQ(button->height(), 28);
  QQuickWindow* win = asWindow(view);
  // Near the frame's edge, outside the label: the whole frame takes clicks.
  const QPoint edge = button->mapToScene(QPointF(2, 26)).toPoint();
  // Press and release are sent separately so that the faded state can be read in between; a single
  // click call would already have ended it.
  QTest::mousePress(win, Qt::LeftButton, {}, edge);
  EXPECT_DOUBLE_EQ(button->opacity(), 0.6);
  QTest::mouseRelease(win, Qt::LeftButton, {}, edge);
  EXPECT_DOUBLE_EQ(button->opacity(), 1);
  EXPECT_EQ(view.root()->property("clicks").toInt(), 1);
}

class PrivacyView : public OnboardingView {
 protected:
  // The same item in its two forms: `readOnly` false is the consent form, true the disclosure.
  QUrl privacy(bool readOnly) {
    return window(
        uR"(property alias view: privacy
  PrivacyView { id: privacy; anchors.fill: parent; readOnly: %1 })"_s.arg(readOnly ? u"true"_s
                                                                                   : u"false"_s),
        600, 900);
  }
};

TEST_F(PrivacyView, TheConsentFormHasItsBarAndTheHintAfterNotNow) {
  harness::QmlView view(privacy(false));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* privacy = item(view, "view");
  // Two different things are called title here: the item's `title` property, which carries the
  // window's title, and the heading found by object name.
  EXPECT_EQ(privacy->property("title").toString(), core::L(u"app.name"_s));
  EXPECT_EQ(one(privacy, "title")->property("text").toString(), core::L(u"privacy.title"_s));
  EXPECT_TRUE(one(privacy, "actionBar")->isVisible());
  QQuickItem* hint = one(privacy, "hint");
  EXPECT_FALSE(hint->isVisible());

  // Invoking `clicked` emits the signal directly, so the test needs no coordinates and works even
  // if the button lies outside the visible part of the page.
  QMetaObject::invokeMethod(one(privacy, "notNow"), "clicked");
  EXPECT_TRUE(hint->isVisible());
  // Between the title and the VPN card, once the page is laid out again.
  QQuickItem* title = one(privacy, "title");
  QQuickItem* card = one(privacy, "vpnCard");
  // The hint becomes visible at once, but positions change only when the layout is next run. The
  // wait lets the event loop do that; the hint's own y is read only afterwards.
  EXPECT_TRUE(QTest::qWaitFor([&] { return card->y() > hint->y() + hint->height(); }));
  EXPECT_GT(hint->y(), title->y() + title->height());
  EXPECT_TRUE(one(privacy, "accept")->isVisible());
  // Pressing "not now" must leave no trace in the model, so acceptance is still unset until the
  // button below is used.
  EXPECT_EQ(model_->acceptedPrivacy(), std::nullopt);

  QMetaObject::invokeMethod(one(privacy, "accept"), "clicked");
  EXPECT_EQ(model_->acceptedPrivacy(), model::kCurrentPrivacyVersion);
}

TEST_F(PrivacyView, TheTitleSaysUpdatedToASignedInAccount) {
  // The user is set before the view loads; the consent form then words its heading as an update
  // because there is already an account.
  model_->setUser(
      core::User{.id = u"u"_s, .email = u"a@b.c"_s, .role = u"user"_s, .status = u"active"_s});
  harness::QmlView view(privacy(false));
  ASSERT_NE(view.root(), nullptr);
  EXPECT_EQ(one(item(view, "view"), "title")->property("text").toString(),
            core::L(u"privacy.updated.title"_s));
}

TEST_F(PrivacyView, TheDisclosureHasNoBarAndItsOwnWindowTitle) {
  // Signed in on purpose: the consent form would show the "updated" heading for this account,
  // while the disclosure must keep the plain one.
  model_->setUser(
      core::User{.id = u"u"_s, .email = u"a@b.c"_s, .role = u"user"_s, .status = u"active"_s});
  harness::QmlView view(privacy(true));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  QQuickItem* privacy = item(view, "view");
  EXPECT_EQ(privacy->property("title").toString(), core::L(u"about.disclosure"_s));
  EXPECT_EQ(one(privacy, "title")->property("text").toString(), core::L(u"privacy.title"_s));
  EXPECT_FALSE(one(privacy, "actionBar")->isVisible());
  EXPECT_FALSE(one(privacy, "hint")->isVisible());
  // The pane's insets.
  QQuickItem* title = one(privacy, "title");
  // The same origin that `OnboardingScreen` gives its content when `pane` is true.
  EXPECT_EQ(title->mapToItem(privacy, QPointF()), QPointF(24, 8));
}

TEST_F(PrivacyView, OnlyLaterRowsOfASectionHaveADivider) {
  harness::QmlView view(privacy(false));
  ASSERT_NE(view.root(), nullptr);
  const QList<QQuickItem*> sections = all(item(view, "view"), u"section"_s);
  ASSERT_EQ(sections.size(), 3);
  // A section has one divider fewer than it has rows. The fixed sections hold 5, 1 and 1 rows,
  // which gives 4, 0 and 0.
  QList<int> dividers;
  for (QQuickItem* section : sections) {
    int shown = 0;
    for (QQuickItem* divider : all(section, u"divider"_s)) {
      if (!divider->isVisible()) continue;
      ++shown;
      EXPECT_EQ(divider->x(), 60);
    }
    dividers.push_back(shown);
  }
  EXPECT_EQ(dividers, (QList<int>{4, 0, 0}));
}

// The view is loaded in pulse, which `TearDown` restores after each test, and then switched to
// signal while shown, so both sets of values come from the same items.
TEST_F(PrivacyView, TheLookChangesCornersAndTheCardsBorder) {
  harness::QmlView view(privacy(false));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* privacy = item(view, "view");
  QQuickItem* card = one(privacy, "vpnCard");
  QQuickItem* sectionCard = all(privacy, u"card"_s).first();
  EXPECT_EQ(card->property("radius").toDouble(), 20);
  EXPECT_EQ(sectionCard->property("radius").toDouble(), 20);
  // `border` is a grouped property and is reached as an object of its own. An alpha of 0 means
  // that the border has no visible colour in pulse.
  EXPECT_EQ(card->property("border").value<QObject*>()->property("color").value<QColor>().alpha(),
            0);
  design::Look::shared().setStyle(design::AppStyle::signal);
  EXPECT_EQ(card->property("radius").toDouble(), 8);
  EXPECT_EQ(sectionCard->property("radius").toDouble(), 8);
  EXPECT_GT(card->property("border").value<QObject*>()->property("color").value<QColor>().alpha(),
            0);
}

TEST_F(OnboardingView, TheRouteRepaintsOnlyWhileRunningWithoutReduceMotion) {
  const struct {
    bool running;
    bool reduceMotion;
    bool repaints;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.running * 10 + c.reduceMotion);
    // Set before the view is built, so the art starts out in the wanted motion setting and does
    // not change over midway.
    design::SystemTraits::shared().overrideReduceMotion(c.reduceMotion);
    harness::QmlView view(
        window(uR"(property alias art: art
  OnboardingRouteArt { id: art; anchors.fill: parent; running: %1 })"_s.arg(
            c.running ? u"true"_s : u"false"_s)));
    ASSERT_NE(view.root(), nullptr);
    ASSERT_TRUE(view.waitForFrame());
    auto* canvas = qobject_cast<design::RouteCanvas*>(one(item(view, "art"), "canvas"));
    ASSERT_NE(canvas, nullptr);
    // A still route also has to be drawn once. The count after the first frame is the baseline,
    // and only drawings beyond it mean animation.
    const int first = canvas->paints();
    EXPECT_GE(first, 1);
    // At 30 drawings a second, 300 ms allow 9; the limit of 12 below leaves three to spare.
    QTest::qWait(300);
    EXPECT_EQ(canvas->paints() > first, c.repaints) << first << " then " << canvas->paints();
    if (c.reduceMotion) {
      // With reduced motion the dashes rest at their starting position instead of stopping
      // wherever an animation had brought them.
      EXPECT_EQ(canvas->dashOffset(), 0);
    }
    // At most 30 drawings a second, with room for a busy machine's late first frame.
    EXPECT_LE(canvas->paints() - first, 12);
  }
  // `TearDown` resets only the look, so the motion override is handed back here, where later tests
  // in the process would otherwise inherit it.
  design::SystemTraits::shared().overrideReduceMotion(std::nullopt);
}

// The bar's share is used bytes over the fair use amount: 318400000000 / 1000000000000 = 0.3184.
// There are as many slots as the limit, the first `used` of them filled, so a limit of 0 gives
// none even with one in use.
TEST_F(OnboardingView, ThePlanSlidesBarAndSlotsFollowItsValues) {
  const struct {
    qint64 usedBytes;
    int used;
    int limit;
    double barShare;
    QList<bool> filled;
  } cases[] = {
      {318400000000, 2, 5, 0.3184, {true, true, false, false, false}},
      {1000000000000, 3, 3, 1, {true, true, true}},
      {0, 0, 2, 0, {false, false}},
      {5, 1, 0, 0.000000000005, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    harness::QmlView view(
        window(uR"(property alias art: art
  OnboardingPlanArt { id: art; width: 380; height: 340
    usedBytes: %1; fairUse: 1000000000000; days: 12; used: %2; limit: %3 })"_s.arg(c.usedBytes)
                   .arg(c.used)
                   .arg(c.limit),
               400, 360));
    ASSERT_NE(view.root(), nullptr);
    QQuickItem* art = item(view, "art");
    QQuickItem* track = one(art, "track");
    EXPECT_NEAR(one(art, "bar")->width() / track->width(), c.barShare, 1e-9);
    QList<bool> filled;
    for (QQuickItem* slot : one(art, "slots")->childItems())
      if (slot->property("filled").isValid()) filled.push_back(slot->property("filled").toBool());
    EXPECT_EQ(filled, c.filled);
  }
}

}  // namespace
}  // namespace ui
