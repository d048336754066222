// The stage view and the first-run slides as drawn: the screen and card of every stage,
// the card's radius following the look, the header at any width, a screen shown again
// starting afresh, and the slides' keys (mirrored in Persian), Return and buttons.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "core/l10n.h"
#include "design/look.h"

// Each test writes a small QML probe, loads it through a QmlView, puts its root into a real window
// and reads the drawn result back by object name or QML property. load() has to come first, since
// item(), screen(), setStage() and the slide helpers all reach through root. Slides builds on
// StageView, adding access to the pager and key presses sent to the window. The look and the
// language are shared objects outside the fixture, so teardown puts them back to pulse and
// English.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::Stage;
using model::testing::ModelBench;

// Items a Repeater made are found through the visual tree, not the object tree.
QQuickItem* findItem(QQuickItem* under, const QString& name) {
  // Null in gives null out, so a caller may pass a screen() that is absent.
  if (!under) return nullptr;
  if (under->objectName() == name) return under;
  // Depth first, and the first match wins: a name used twice resolves to the one in the earlier
  // child's subtree.
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}
using model::testing::spinUntil;

class StageView : public ::testing::Test {
 protected:
  // The types are registered before load() has QML compiled. The model is a member and so already
  // exists here.
  void SetUp() override { ui::testing::registerWindowTypes(*m); }
  void TearDown() override {
    // The root hangs in the window's visual tree although it came from the view, so it is taken
    // out before the view goes. It is null when a test dropped the view itself, as the header test
    // does.
    if (root) root->setParentItem(nullptr);
    view.reset();
    design::Look::shared().setStyle(design::AppStyle::pulse);
    core::L10n::shared().setLang(u"en"_s);
  }

  // The stage view at `stage`, `width` wide, in a shown window.
  void load(Stage stage, int width = 940, int height = 680) {
    // Each load() writes this same file anew. With width 600 and the default height, the probe
    // says width: 600; height: 680 and gives the stage as its integer.
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    const QString body =
        u"import QtQuick\nimport Tolvo.Ui\nMacStageView { width: %1; height: %2; stage: %3 }"_s
            .arg(width)
            .arg(height)
            .arg(int(stage));
    if (!file.open(QIODevice::WriteOnly) || file.write(body.toUtf8()) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    // Closing flushes the buffered text, so the view reads a complete file.
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    window.resize(width, height);
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    // Items hold active focus only in an active window, and the key tests send their keys to the
    // window rather than to an item.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  [[nodiscard]] QQuickItem* item(const char* name) const {
    return root->findChild<QQuickItem*>(QString::fromLatin1(name));
  }
  [[nodiscard]] QQuickItem* screen() const {
    return root->property("screenItem").value<QQuickItem*>();
  }
  // QML type names carry a generated suffix: MacOnboarding_QMLTYPE_12 is cut at the first
  // underscore to MacOnboarding. No screen gives an empty name, which is what the home case
  // expects.
  [[nodiscard]] QString screenName() const {
    QQuickItem* s = screen();
    return s ? QString::fromLatin1(s->metaObject()->className()).section(u'_', 0, 0) : QString();
  }
  // Changes the stage on the live root instead of loading again, then runs pending events so that
  // queued work is done before the test looks.
  void setStage(Stage stage) {
    root->setProperty("stage", int(stage));
    QCoreApplication::processEvents();
  }

  ModelBench bench;
  // Made from bench, so it stays declared after it. Members go in reverse order, which ends the
  // view before the window and the model.
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  // Not owned here. Whoever resets the view must clear this too.
  QQuickItem* root = nullptr;
};

// Loads once and switches stages in place, so the card and content found at the start serve for
// every case.
TEST_F(StageView, EachStageItsScreenAndCard) {
  struct Case {
    Stage stage;
    QString screen;
    double cardWidth;  // 0: no card
  };
  const Case cases[] = {
      {Stage::onboarding, u"MacOnboarding"_s, 0},
      {Stage::privacy, u"PrivacyView"_s, 600},
      {Stage::signIn, u"SignInView"_s, 420},
      {Stage::vpnPermission, u"HelperInstallView"_s, 480},
      {Stage::home, QString(), 0},
      {Stage::blocked, u"BlockedView"_s, 440},
      {Stage::deleted, u"DeletedView"_s, 440},
  };
  load(Stage::onboarding);
  QQuickItem* content = item("content");
  QQuickItem* card = item("card");
  ASSERT_NE(content, nullptr);
  ASSERT_NE(card, nullptr);
  for (const Case& c : cases) {
    setStage(c.stage);
    EXPECT_EQ(screenName(), c.screen) << int(c.stage);
    EXPECT_EQ(card->isVisible(), c.cardWidth > 0) << int(c.stage);
    if (c.cardWidth > 0) {
      EXPECT_EQ(card->width(), c.cardWidth) << int(c.stage);
      EXPECT_EQ(screen()->width(), c.cardWidth) << int(c.stage);
      // Centred across, its height its screen's within the room above 24 of padding.
      EXPECT_EQ(card->x(), (content->width() - c.cardWidth) / 2) << int(c.stage);
      EXPECT_LE(card->y() + card->height(), content->height() - 24) << int(c.stage);
      // With content 628 high the limit is 604: a screen asking for 700 gets a card of 604, one
      // asking for 500 gets 500.
      EXPECT_EQ(card->height(), std::min(screen()->implicitHeight(), content->height() - 24))
          << int(c.stage);
    } else if (screen()) {
      // Only onboarding comes here, as home has neither card nor screen.
      EXPECT_EQ(screen()->width(), content->width()) << "the slides fill the content area";
      EXPECT_EQ(screen()->height(), content->height());
    }
  }
}

TEST_F(StageView, TheCardsRadiusFollowsTheLookAtOnce) {
  load(Stage::signIn);
  QQuickItem* card = item("card");
  ASSERT_NE(card, nullptr);
  QQuickItem* before = screen();
  EXPECT_EQ(card->property("radius").toDouble(), 20);
  design::Look::shared().setStyle(design::AppStyle::signal);
  // Read with no event processing in between, so the binding has to update within setStyle()
  // itself.
  EXPECT_EQ(card->property("radius").toDouble(), 8);
  EXPECT_EQ(item("cardBorder")->property("radius").toDouble(), 8);
  design::Look::shared().setStyle(design::AppStyle::pulse);
  EXPECT_EQ(card->property("radius").toDouble(), 20);
  // The same pointer as before shows that the screen was restyled and not built again.
  EXPECT_EQ(screen(), before) << "the stage and its screen stay";
}

TEST_F(StageView, TheHeaderIs52HighWithTheWordmarkCentredAtAnyWidth) {
  for (const int width : {600, 1400}) {
    load(Stage::blocked, width);
    QQuickItem* header = item("header");
    QQuickItem* wordmark = item("wordmark");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 52) << width;
    EXPECT_EQ(header->width(), width);
    EXPECT_EQ(wordmark->height(), 20);
    // Centred, to the pixel.
    EXPECT_NEAR(wordmark->mapToItem(root, QPointF(wordmark->width() / 2, 0)).x(), width / 2.0, 0.5);
    EXPECT_EQ(item("content")->y(), 52);
    // The next width loads a fresh view, and teardown must not touch a root whose view is gone.
    view.reset();
    root = nullptr;
  }
}

TEST_F(StageView, PrivacyShownAgainStartsUndeclined) {
  load(Stage::privacy);
  QObject* privacy = screen()->property("screen").value<QObject*>();
  ASSERT_NE(privacy, nullptr);
  QMetaObject::invokeMethod(privacy, "notNow");
  EXPECT_TRUE(privacy->property("declined").toBool());
  setStage(Stage::signIn);
  setStage(Stage::privacy);
  // Fetched again because the stage change may have replaced the screen and the object it held.
  privacy = screen()->property("screen").value<QObject*>();
  ASSERT_NE(privacy, nullptr);
  EXPECT_FALSE(privacy->property("declined").toBool());
  EXPECT_FALSE(screen()->property("readOnly").toBool());
}

// The slides as drawn: keys, the buttons of each page and the end.
class Slides : public StageView {
 protected:
  [[nodiscard]] int page() const { return pager()->property("page").toInt(); }
  [[nodiscard]] QObject* pager() const { return screen()->property("pager").value<QObject*>(); }
  // A button that does not exist counts as not shown, and so does one whose parent is hidden.
  [[nodiscard]] bool shown(const char* name) const {
    QQuickItem* button = findItem(screen(), QString::fromLatin1(name));
    return button && button->isVisible();
  }
  void key(Qt::Key k) {
    QTest::keyClick(&window, k);
    QCoreApplication::processEvents();
  }
};

// The page runs 0, 0, 1, 2, 2: Return moves on like the forward arrow until the last slide, where
// it sets the model's onboarded flag.
TEST_F(Slides, ArrowsPageAndReturnFinishes) {
  load(Stage::onboarding);
  ASSERT_NE(pager(), nullptr);
  EXPECT_EQ(page(), 0);
  EXPECT_TRUE(shown("skip"));
  EXPECT_FALSE(shown("back"));
  key(Qt::Key_Left);
  EXPECT_EQ(page(), 0) << "nothing before the first slide";
  key(Qt::Key_Right);
  EXPECT_EQ(page(), 1);
  EXPECT_TRUE(shown("skip"));
  EXPECT_TRUE(shown("back"));
  key(Qt::Key_Return);
  EXPECT_EQ(page(), 2);
  EXPECT_FALSE(shown("skip"));
  EXPECT_TRUE(shown("back"));
  key(Qt::Key_Right);
  EXPECT_EQ(page(), 2);
  EXPECT_FALSE(m->onboarded()) << "an arrow never finishes";
  key(Qt::Key_Return);
  EXPECT_TRUE(m->onboarded());
}

TEST_F(Slides, RightGoesBackInPersian) {
  // Set before loading, so the slides are created in the right-to-left language, where Left leads
  // forward.
  core::L10n::shared().setLang(u"fa"_s);
  load(Stage::onboarding);
  key(Qt::Key_Left);
  EXPECT_EQ(page(), 1);
  key(Qt::Key_Left);
  EXPECT_EQ(page(), 2);
  key(Qt::Key_Right);
  EXPECT_EQ(page(), 1);
}

// Each slide's words stand centred beside its art, a short text as well as the longest.
TEST_F(Slides, EachSlidesWordsAreCentredBesideTheArt) {
  load(Stage::onboarding);
  QQuickItem* frame = findItem(screen(), u"frame"_s);
  ASSERT_NE(frame, nullptr);
  const double artCentre = frame->mapToScene(QPointF(0, frame->height() / 2)).y();
  QList<double> heights;
  // The words of all three slides are found without turning a page. Scene coordinates make them
  // comparable with the art, whatever their parents.
  for (int page = 0; page < 3; ++page) {
    QQuickItem* words = findItem(screen(), u"words%1"_s.arg(page));
    ASSERT_NE(words, nullptr) << page;
    heights << words->height();
    EXPECT_NEAR(words->mapToScene(QPointF(0, words->height() / 2)).y(), artCentre, 0.5) << page;
  }
  // Were all the texts equally high, the loop would prove nothing about short ones against long
  // ones.
  EXPECT_NE(*std::min_element(heights.begin(), heights.end()),
            *std::max_element(heights.begin(), heights.end()))
      << "the slides' texts differ in length";
}

TEST_F(Slides, ADotTurnsToItsPage) {
  load(Stage::onboarding);
  QQuickItem* dot = findItem(screen(), u"dot2"_s);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->width(), 28);
  EXPECT_EQ(dot->height(), 28);
  // The middle of the 28 by 28 dot, in the scene coordinates the window's mouse events use.
  const QPointF centre = dot->mapToScene(QPointF(14, 14));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  EXPECT_EQ(page(), 2);
  QQuickItem* face = findItem(dot, u"face"_s);
  ASSERT_NE(face, nullptr);
  // Waits for the width instead of reading it once, as it need not be final right after the click.
  EXPECT_TRUE(spinUntil([&] { return face->width() == 22; })) << "the current dot widens";
}

}  // namespace
