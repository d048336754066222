// The notices as drawn: a banner's button only with a label, a real button for pointer,
// keyboard and assistive technology; its symbol and corner radius, its text wrapping under
// its own column; the toast fades without moving under reduce motion.
#include <gtest/gtest.h>
#include <QFile>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"
#include "design/fonts.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "design/theme.h"
#include "ui/common/l10n_binding.h"

// Loads banners, toasts and an alert from small QML files written on the fly, and checks their
// state right after a change and again once animations have settled. Tests that need real input or
// running animation move the loaded root item into a window of their own and take it out again at
// the end. The look and the motion setting are shared by the whole process, so the fixture
// restores them after each test. The import links the statically built QML plugin into this
// program, without which the probes could not import its types.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace ui {
namespace {

using namespace Qt::StringLiterals;

class NoticesView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static makes the registration run once per process, even if the suite is set up again in
    // a repeated run.
    static const bool once = [] {
      design::Fonts::substituteSystemFonts();
      exposeL10n(core::L10n::shared());
      design::registerQmlTypes();
      return true;
    }();
    (void)once;
  }
  // Runs also when an assertion ends a test early, so a changed look or motion setting can't reach
  // the next test.
  void TearDown() override {
    design::Look::shared().setStyle(design::AppStyle::pulse);
    design::SystemTraits::shared().overrideReduceMotion(std::nullopt);
  }

  // The counter gives each probe a file of its own, Probe1.qml, Probe2.qml and so on, so a test
  // can load several. A failed write is recorded but the URL is still returned; the caller's check
  // of the root then stops the test.
  QUrl write(const QString& body) {
    const QString path = dir.filePath(u"Probe%1.qml"_s.arg(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write((u"import QtQuick\nimport Tolvo.Design\nimport Tolvo.Ui\n"_s + body).toUtf8()) <
            0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    return QUrl::fromLocalFile(path);
  }

  // Searches object children, which leaves out items made by a repeater; those need a walk through
  // the item tree, as in the alert test.
  static QQuickItem* child(QObject* root, const char* name) {
    auto* found = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  QTemporaryDir dir;
  int files = 0;
};

TEST_F(NoticesView, ABannerButtonNeedsALabel) {
  struct Case {
    const char* extra;
    bool button;
  };
  // An empty label counts as no label, the same as leaving it out.
  const Case cases[] = {
      {"", false},
      {R"(actionLabel: "Retry")", true},
      {R"(actionLabel: "")", false},
  };
  for (const Case& c : cases) {
    harness::QmlView view(write(
        uR"(Banner { width: 300; kind: Design.BannerKind.neutral; text: "Offline"; %1 })"_s.arg(
            QString::fromUtf8(c.extra))));
    ASSERT_NE(view.root(), nullptr) << c.extra;
    EXPECT_EQ(view.root()->property("hasButton").toBool(), c.button) << c.extra;
    EXPECT_EQ(child(view.root(), "button")->isVisible(), c.button) << c.extra;
  }
}

// The button is a button: a click, the keyboard once it has the focus, and a press each
// report it once.
TEST_F(NoticesView, ABannerButtonReportsByPointerKeyAndPressAction) {
  // The banner counts its own signal in "runs", which the test reads after each kind of input.
  harness::QmlView view(
      write(uR"(Banner {
    property int runs: 0
    width: 300; kind: Design.BannerKind.warning; text: "Busy"; actionLabel: "Retry"
    onActionTriggered: runs++
})"_s));
  ASSERT_NE(view.root(), nullptr);
  auto* banner = qobject_cast<QQuickItem*>(view.root());
  QQuickWindow window;
  // The window is as large as the banner, which sits at its origin, so scene coordinates can be
  // used as window coordinates for the click.
  window.resize(300, qCeil(banner->height()));
  banner->setParentItem(window.contentItem());
  window.show();
  window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QQuickItem* button = child(view.root(), "button");
  const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  EXPECT_EQ(view.root()->property("runs").toInt(), 1);

  EXPECT_TRUE(button->activeFocusOnTab());
  button->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_TRUE(button->hasActiveFocus());
  QTest::keyClick(&window, Qt::Key_Space);
  // The count runs on from the click, 1, then 2, then 3, so an input reported twice would show as
  // well as one that is lost.
  EXPECT_EQ(view.root()->property("runs").toInt(), 2);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(view.root()->property("runs").toInt(), 3);

  // A button, whose press action is its click for a screen reader.
  EXPECT_TRUE(button->inherits("QQuickAbstractButton"));
  // The view is declared before the window and outlives it, so the banner leaves the window before
  // the window is destroyed.
  banner->setParentItem(nullptr);
}

TEST_F(NoticesView, ABannerDrawsItsKindAndFollowsTheLook) {
  harness::QmlView view(
      write(uR"(Banner { width: 300; kind: Design.BannerKind.danger; text: "Blocked" })"_s));
  ASSERT_NE(view.root(), nullptr);
  EXPECT_EQ(child(view.root(), "glyph")->property("symbol"), u"exclamationmark.octagon.fill"_s);
  EXPECT_EQ(view.root()->property("radius").toDouble(), 14);
  // The look changes under a banner that is already loaded: its radius must go from 14 to 8
  // without a reload, and the symbol below must follow a new kind in the same way.
  design::Look::shared().setStyle(design::AppStyle::signal);
  EXPECT_EQ(view.root()->property("radius").toDouble(), 8);
  view.root()->setProperty("kind", int(design::BannerKind::warning));
  EXPECT_EQ(child(view.root(), "glyph")->property("symbol"), u"exclamationmark.triangle.fill"_s);
}

TEST_F(NoticesView, ALongBannerTextWrapsUnderItsOwnColumn) {
  // Sixty short words, 300 characters, can't fit on three lines at this width.
  const QString longText = QString(u"word "_s).repeated(60);
  harness::QmlView view(write(
      uR"(Banner { width: 280; kind: Design.BannerKind.warning; text: "%1"; actionLabel: "Retry" })"_s
          .arg(longText)));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* glyph = child(view.root(), "glyph");
  QQuickItem* text = child(view.root(), "text");
  EXPECT_GT(text->property("lineCount").toInt(), 3);
  EXPECT_EQ(glyph->y(), 18);  // stays at the top, 2 points below the padding
  // The text keeps to its column: right of the symbol, inside the padding.
  const QRectF box =
      text->mapRectToItem(qobject_cast<QQuickItem*>(view.root()), text->boundingRect());
  // With the padding of 16, the text has to end by 264 and start at least 12 to the right of the
  // symbol, on every line.
  EXPECT_GE(box.left(), glyph->x() + glyph->width() + 12);
  EXPECT_LE(box.right(), 280 - 16);
  // 32 is the padding above and below; the height must exceed text and padding together, as this
  // banner also has a button.
  EXPECT_GT(view.root()->property("implicitHeight").toDouble(), box.height() + 32);
}

TEST_F(NoticesView, TheToastFadesWithoutMovingUnderReduceMotion) {
  for (bool reduce : {false, true}) {
    design::SystemTraits::shared().overrideReduceMotion(reduce);
    harness::QmlView view(write(uR"(ToastHost { width: 300; height: 200 })"_s));
    ASSERT_NE(view.root(), nullptr);
    QQuickItem* capsule = child(view.root(), "capsule");
    view.root()->setProperty("message", u"Copied"_s);
    // "restY" is where the capsule will end, so it can be compared while the capsule is still on
    // its way.
    const double rest = capsule->property("restY").toDouble();
    // Read before any animation step has run, so this is the starting state of the fade.
    EXPECT_EQ(capsule->opacity(), 0) << reduce;  // it fades in from nothing either way
    if (reduce) {
      EXPECT_EQ(capsule->y(), rest);
    } else {
      // 200 is the height of the host, so the capsule starts wholly below it.
      EXPECT_EQ(capsule->y(), 200);  // it rises from the bottom edge
    }
    // The capsule rests 24 above the bottom: one that is 36 high would stop at 140.
    EXPECT_EQ(rest, 200 - 24 - capsule->height());
  }
}

// A text that replaces one still on screen changes with the base animation: the capsule
// grows to its new size and the new text fades in over the old one.
TEST_F(NoticesView, AToastThatReplacesAnotherChangesWithTheBaseAnimation) {
  // Set explicitly, so that the animation runs whatever the machine's own setting is.
  design::SystemTraits::shared().overrideReduceMotion(false);
  harness::QmlView view(write(uR"(ToastHost { width: 400; height: 200 })"_s));
  ASSERT_NE(view.root(), nullptr);
  auto* host = qobject_cast<QQuickItem*>(view.root());
  QQuickWindow window;
  window.resize(400, 200);
  host->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QQuickItem* capsule = child(view.root(), "capsule");
  QQuickItem* text = child(view.root(), "text");
  QQuickItem* replaced = child(view.root(), "replacedText");
  view.root()->setProperty("message", u"Copied"_s);
  // The first toast has to be fully in before it is replaced; otherwise the change would begin
  // from a half-shown capsule.
  ASSERT_TRUE(QTest::qWaitFor([&] { return capsule->opacity() == 1; }, 2000));
  const double narrow = capsule->width();

  view.root()->setProperty("message", u"Copied to the clipboard, twice over"_s);
  // Read straight after the change; the tolerance of 1 allows for a first small step, not for a
  // jump to the new width.
  EXPECT_LT(capsule->width(), narrow + 1) << "the capsule grows, it does not jump";
  // The old text moves to a second item, so that it can fade out while the new one fades in.
  EXPECT_EQ(replaced->property("text").toString(), u"Copied"_s);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return text->opacity() == 1 && replaced->opacity() == 0; }, 2000));
  // 32 is 16 of padding on either side. Waited for apart from the fade, since the width may settle
  // at another moment.
  EXPECT_TRUE(QTest::qWaitFor([&] { return capsule->width() == text->width() + 32; }, 2000));
  EXPECT_GT(capsule->width(), narrow + 40);
  host->setParentItem(nullptr);
}

TEST_F(NoticesView, AnEmptyToastShowsTheCapsuleWithItsPaddingOnly) {
  // An empty string is still a message: the toast counts as shown, and its 32 by 24 is padding
  // alone.
  harness::QmlView view(write(uR"(ToastHost { width: 300; height: 200; message: "" })"_s));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* capsule = child(view.root(), "capsule");
  EXPECT_TRUE(view.root()->property("shown").toBool());
  EXPECT_EQ(capsule->width(), 32);
  EXPECT_EQ(capsule->height(), 24);
}

TEST_F(NoticesView, TheAlertShowsTheModelsAlertOnlyWhileActive) {
  model::testing::ModelBench bench;
  // Declared before the view, so the model outlives the QML that points to it.
  std::unique_ptr<model::AppModel> appModel = bench.make();
  int removed = 0;
  // No body text, and the flag on each button says whether it is destructive, which the button
  // kinds are checked against further down.
  appModel->setAlert(model::AlertInfo(
      u"Remove Mac?"_s, std::nullopt,
      {{u"Remove"_s, true, [&removed] { ++removed; }}, {u"Cancel"_s, false, [] {}}}));
  harness::QmlView view(write(uR"(AlertHost { width: 360; height: 360; active: false })"_s));
  ASSERT_NE(view.root(), nullptr);
  // The alert is already in the model at this point, so what keeps it hidden is the inactive host
  // alone.
  view.root()->setProperty("model", QVariant::fromValue<QObject*>(appModel.get()));
  QQuickItem* alert = child(view.root(), "alert");
  EXPECT_FALSE(alert->isVisible());

  view.root()->setProperty("active", true);
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(child(view.root(), "title")->property("text"), u"Remove Mac?"_s);
  EXPECT_FALSE(child(view.root(), "message")->isVisible());  // no body, no message

  // The first button is the destructive one, in order; a click runs it and clears.
  QQuickWindow window;
  window.resize(360, 360);
  qobject_cast<QQuickItem*>(view.root())->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Repeated items hang in the item tree only.
  QList<QQuickItem*> buttons;
  // A std::function, because a lambda has no name by which to call itself. Buttons are recognised
  // by having both a "title" and a "kind" property, so another item with the two would be counted
  // as well.
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->property("title").isValid() && item->property("kind").isValid())
      buttons.push_back(item);
    for (QQuickItem* c : item->childItems()) walk(c);
  };
  walk(qobject_cast<QQuickItem*>(view.root()));
  ASSERT_EQ(buttons.size(), 2);
  // Sorted by position, so the order checked is the one on screen and not the order of creation.
  std::sort(buttons.begin(), buttons.end(),
            [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
  EXPECT_EQ(buttons[0]->property("title"), u"Remove"_s);
  EXPECT_EQ(buttons[0]->property("kind").toInt(), int(design::ButtonKind::destructive));
  EXPECT_EQ(buttons[1]->property("kind").toInt(), int(design::ButtonKind::secondary));
  const QPointF centre =
      buttons[0]->mapToScene(QPointF(buttons[0]->width() / 2, buttons[0]->height() / 2));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  EXPECT_EQ(removed, 1);
  // Running a button's action also clears the alert in the model, and the view hides with it
  // although the host is still active.
  EXPECT_FALSE(appModel->alert().has_value());
  EXPECT_FALSE(alert->isVisible());
  qobject_cast<QQuickItem*>(view.root())->setParentItem(nullptr);
}

}  // namespace
}  // namespace ui
