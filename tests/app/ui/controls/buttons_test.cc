// The standard button, the countdown button and the hover highlight as views: what a
// loading, pressed or disabled button draws and takes, the radius of each look, the
// countdown held against the model's clock, and the highlight only where it belongs.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/view_setup.h"
#include "design/theme.h"

// A static QML plugin is linked in only if something refers to it; without this line `import
// Tolvo.Ui` would find no module. It must stand outside the unnamed namespace, because it declares
// a symbol that is defined elsewhere.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using design::AppStyle;
using design::Look;
using design::Palette;
using design::SystemTraits;

// One model for the process, behind the QML singleton.
model::testing::ModelBench& bench() {
  // Deliberately never deleted: the model below lives until the process ends and needs its bench
  // that long.
  static auto* b = new model::testing::ModelBench;
  return *b;
}
model::AppModel& appModel() {
  // `release()` gives up ownership for good, since the QML singleton refers to this model in every
  // test. The tests therefore share its state, and `SetUp` has to clear what they change.
  static model::AppModel* m = bench().make().release();
  return *m;
}

using ui::testing::writeQml;

// Searches all descendants but not `root` itself, so `find(button, "button")` gives the inner item
// of that name and not the button passed in. A miss is recorded with EXPECT because ASSERT can't
// be used in a function that returns a value.
QQuickItem* find(QObject* root, const QString& name) {
  auto* found = root->findChild<QQuickItem*>(name);
  EXPECT_NE(found, nullptr) << name.toStdString();
  return found;
}

// Works for properties declared only in QML, such as the hover's "tint". A name that doesn't exist
// gives an invalid colour.
QColor colour(QObject* o, const char* name = "color") { return o->property(name).value<QColor>(); }

class Buttons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::testing::registerViewTypes();
    // The static guards the registration: gtest runs this function again for each repetition of
    // the suite in one process, while the singleton must be registered once.
    static const bool once = [] {
      model::registerQml(appModel());
      return true;
    }();
    (void)once;
  }
  void SetUp() override {
    // Fixes the appearance, so that colours don't depend on the settings of the machine running
    // the tests.
    SystemTraits::shared().overrideAppearance(core::MacTraits::Style::light);
    // A null time means no countdown. The model is shared, so a block left by another test would
    // hold the button here.
    appModel().setBlockedUntil(QDateTime());
  }
  void TearDown() override {
    SystemTraits::shared().overrideAppearance(std::nullopt);
    Look::shared().setStyle(AppStyle::pulse);
  }
  // Resolves a colour name for the look and traits in force at the moment of the call, so call it
  // after the change under test.
  static QColor token(const char* name) {
    return Palette::shared().color(QString::fromLatin1(name), Look::shared().style(),
                                   SystemTraits::shared().traits());
  }

  QTemporaryDir dir_;
};

// The button sits in a box of fixed size so that a test can disable it through its container. The
// aliases are there because the C++ side reaches QML items through properties of the root.
constexpr auto kOneButton = R"(import QtQuick
import Tolvo.Ui
import Tolvo.Design
Window {
  width: 360; height: 120; visible: true; color: "white"
  property alias button: button
  property alias box: box
  Item {
    id: box
    x: 20; y: 20; width: 240; height: 38
    VxButton { id: button; anchors.fill: parent; title: "Continue to the next step" }
  }
})";

TEST_F(Buttons, ALoadingButtonKeepsItsWidthShowsOnlyTheSpinnerAndTakesNoClicks) {
  harness::QmlView view(writeQml(dir_, kOneButton));
  ASSERT_NE(view.root(), nullptr);
  auto* window = qobject_cast<QQuickWindow*>(view.root());
  auto* button = view.root()->property("button").value<QQuickItem*>();
  ASSERT_TRUE(window && button);
  ASSERT_TRUE(view.waitForFrame());
  // Connected by the signal's text, because the test handles the button as a plain QQuickItem,
  // which has no such member.
  QSignalSpy clicked(button, SIGNAL(clicked()));
  // The middle of the 240 by 38 button. The box stands at (20, 20), so the click lands at (140,
  // 39) in the window.
  const QPoint centre = button->mapToScene({120, 19}).toPoint();

  // The implicit width comes from the content. The actual width is pinned to 240 by the anchors
  // and would show nothing about the title.
  const double width = button->implicitWidth();
  EXPECT_GT(width, 150) << "the title sizes the button";
  QTest::mouseClick(window, Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicked.count(), 1);

  // The title is made transparent, not removed, so a layout built around the button doesn't jump
  // when loading starts.
  button->setProperty("loading", true);
  EXPECT_EQ(button->implicitWidth(), width) << "the hidden title still sizes the button";
  EXPECT_EQ(find(button, u"label"_s)->opacity(), 0);
  EXPECT_TRUE(find(button, u"spinner"_s)->isVisible());
  // The whole face is dimmed as for a disabled button, in addition to the title's own opacity of
  // 0.
  EXPECT_EQ(find(button, u"button"_s)->opacity(), 0.4);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicked.count(), 1) << "a loading button ignores clicks";

  button->setProperty("loading", false);
  EXPECT_FALSE(find(button, u"spinner"_s)->isVisible());
  EXPECT_EQ(find(button, u"label"_s)->opacity(), 1);
  EXPECT_EQ(find(button, u"button"_s)->opacity(), 1);
}

// Only the primary kind draws its spinner in the colour for text on the accent; the other three
// use the normal text colour.
TEST_F(Buttons, SpinnerTintByKind) {
  harness::QmlView view(writeQml(dir_, kOneButton));
  ASSERT_NE(view.root(), nullptr);
  auto* button = view.root()->property("button").value<QQuickItem*>();
  button->setProperty("loading", true);
  const struct {
    const char* kind;
    const char* tint;
  } cases[] = {{"primary", "textOnAccent"},
               {"secondary", "text"},
               {"destructive", "text"},
               {"destructiveText", "text"}};
  for (const auto& c : cases) {
    // The enum value is looked up by its name and wrapped in its own type, so the property
    // receives a ButtonKind and not a bare int.
    button->setProperty("kind", QVariant::fromValue(design::ButtonKind(
                                    QMetaEnum::fromType<design::ButtonKind>().keyToValue(c.kind))));
    EXPECT_EQ(colour(find(button, u"spinner"_s)), token(c.tint)) << c.kind;
  }
}

TEST_F(Buttons, PressedAndDisabledFacesAndTheRadiusOfEachLook) {
  harness::QmlView view(writeQml(dir_, kOneButton));
  ASSERT_NE(view.root(), nullptr);
  auto* button = view.root()->property("button").value<QQuickItem*>();
  auto* box = view.root()->property("box").value<QQuickItem*>();
  QQuickItem* face = find(button, u"button"_s);
  QQuickItem* background = find(button, u"background"_s);

  // Sets the pressed state directly, with no mouse involved, so it stays on while the kind changes
  // below.
  button->setProperty("down", true);
  EXPECT_EQ(colour(background), token("accentPressed"));
  EXPECT_EQ(face->opacity(), 1) << "a pressed primary stays opaque";
  // The button is still down. A pressed primary changes its colour and stays opaque; a pressed
  // secondary fades to 0.7 instead.
  button->setProperty("kind", QVariant::fromValue(design::ButtonKind::secondary));
  EXPECT_EQ(colour(background), token("surfaceAlt"));
  EXPECT_EQ(face->opacity(), 0.7);

  // Disabling an item in Qt Quick disables its children too. The button is still pressed as well,
  // and the disabled 0.4 must win over the pressed 0.7.
  box->setEnabled(false);
  EXPECT_EQ(face->opacity(), 0.4) << "a disabled container disables the button, pressed or not";
  box->setEnabled(true);

  EXPECT_EQ(background->property("radius").toDouble(), 10);
  // The view isn't rebuilt: radius and colour must follow the look through their bindings, from 10
  // to 6 here and back to 10 below.
  Look::shared().setStyle(AppStyle::signal);
  EXPECT_EQ(background->property("radius").toDouble(), 6);
  // Read straight from the signal palette instead of through `token()`, so the check doesn't
  // depend on how the look is resolved.
  EXPECT_EQ(colour(background), Palette::shared().signal().value(u"surfaceAlt"_s));
  Look::shared().setStyle(AppStyle::pulse);
  EXPECT_EQ(background->property("radius").toDouble(), 10);
}

TEST_F(Buttons, CountdownHoldsTheButtonAgainstTheModelClock) {
  harness::QmlView view(writeQml(dir_, R"(import QtQuick
import Tolvo.Ui
Window {
  width: 360; height: 120; visible: true
  property alias button: button
  CountdownButton { id: button; x: 20; y: 20; width: 240; title: "Send code" }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* window = qobject_cast<QQuickWindow*>(view.root());
  auto* button = view.root()->property("button").value<QQuickItem*>();
  ASSERT_TRUE(window && button);
  ASSERT_TRUE(view.waitForFrame());
  QSignalSpy clicked(button, SIGNAL(clicked()));
  const QPoint centre = button->mapToScene({120, 19}).toPoint();
  QQuickItem* label = find(button, u"label"_s);

  // The end is set relative to the bench's `now`, not to the system time. With 200 ms left the
  // label shows one second, so a started second is rounded up and a held button never reads as
  // zero.
  appModel().setBlockedUntil(bench().now.addMSecs(200));
  EXPECT_EQ(label->property("text").toString(), core::L10n::shared().duration(1));
  EXPECT_EQ(find(button, u"button"_s)->opacity(), 0.4);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicked.count(), 0);

  // An end that has already passed releases the button at once: the title returns and the click
  // counts.
  appModel().setBlockedUntil(bench().now.addSecs(-1));
  EXPECT_EQ(label->property("text").toString(), u"Send code"_s);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicked.count(), 1);

  // The countdown is over here, so only the caller's own `enabled` holds the click back.
  button->setEnabled(false);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicked.count(), 1) << "ready only when the caller enables it too";
}

TEST_F(Buttons, HoverTintsARowWholeAndNeverWhileDisabled) {
  harness::QmlView view(writeQml(dir_, R"(import QtQuick
import Tolvo.Ui
Window {
  width: 300; height: 100; visible: true
  property alias row: row
  property alias hover: hover
  Item {
    id: row
    x: 0; y: 0; width: 300; height: 44
    MacHover { id: hover; anchors.fill: parent; row: true }
  }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* window = qobject_cast<QQuickWindow*>(view.root());
  auto* row = view.root()->property("row").value<QQuickItem*>();
  auto* hover = view.root()->property("hover").value<QQuickItem*>();
  ASSERT_TRUE(window && row && hover);
  ASSERT_TRUE(view.waitForFrame());

  // A move arrives through the event loop, so the helper waits until `over` has the expected value
  // and returns false if it never does.
  const auto pointerAt = [&](QPoint at, bool over) {
    QTest::mouseMove(window, at);
    return QTest::qWaitFor([&] { return hover->property("over").toBool() == over; });
  };
  // Starts below the row, which ends at y = 44, so that the next move is a real entry.
  ASSERT_TRUE(pointerAt({150, 90}, false));
  EXPECT_EQ(colour(hover, "tint").alpha(), 0);
  ASSERT_TRUE(pointerAt({150, 30}, true));
  const QColor tint = colour(hover, "tint");
  // A tolerance is needed because a colour stores its alpha in steps and 0.05 isn't met exactly.
  EXPECT_NEAR(tint.alphaF(), 0.05, 0.01);
  // `rgb()` leaves the alpha out, so this compares the hue of the tint with the text colour,
  // whatever its strength.
  EXPECT_EQ(tint.rgb(), token("text").rgb());

  // The pointer hasn't moved and is still over the row; disabling alone must remove the tint.
  row->setEnabled(false);
  EXPECT_EQ(colour(hover, "tint").alpha(), 0) << "a disabled view shows no tint";
  row->setEnabled(true);
  ASSERT_TRUE(pointerAt({150, 90}, false));
  EXPECT_EQ(colour(hover, "tint").alpha(), 0);
}

TEST_F(Buttons, ChevronPointsAlongTheReadingDirection) {
  harness::QmlView view(writeQml(dir_, R"(import QtQuick
import Tolvo.Ui
Window {
  width: 100; height: 40; visible: true
  property alias chevron: chevron
  Chevron { id: chevron }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* chevron = view.root()->property("chevron").value<QQuickItem*>();
  ASSERT_NE(chevron, nullptr);
  EXPECT_EQ(chevron->property("symbol").toString(), u"chevron.forward"_s);
  EXPECT_EQ(chevron->implicitWidth(), 13);
  EXPECT_EQ(colour(chevron), token("textTertiary"));
  EXPECT_FALSE(chevron->property("rightToLeft").toBool());
  // Changed while the chevron exists: the mirroring has to follow the language without the view
  // being built again. The symbol's name carries no left or right.
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_TRUE(chevron->property("rightToLeft").toBool()) << "mirrored right to left";
  // Put back here because `TearDown` restores the look and the appearance but not the language.
  core::L10n::shared().setLang(u"en"_s);
}

}  // namespace
