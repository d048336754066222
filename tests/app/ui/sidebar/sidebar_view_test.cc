// The sidebar as drawn over the application model: typing in the list moves into the search
// with the caret after the text, the search box's keys reach the controller, Escape hands
// the focus back to the list, the box marks its focus, and the clear button empties it; the
// footer's switch flips stealth and its row and settings entry open the settings.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/scene_setup.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "ui/sidebar/sidebar_controller.h"

// Links in the QML module's static plugin, without which the import in the probe files would not
// resolve, then drives the whole sidebar and its footer with real keys and clicks. Input goes to
// the window, and the tests read the result from the QML items, the controller and the model. The
// sidebar tests share a fixture that needs an active window, since they depend on keyboard focus;
// the footer test builds its own and needs only an exposed one.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using ui::MacFocus;
using ui::SidebarController;

// Shows one Sidebar filling a small window and keeps pointers to the parts the tests use.
class SidebarView : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::registerSidebar();
    design::Look::shared().setStyle(design::AppStyle::pulse);
    ui::testing::registerWindowTypes(*m);
    // The model is registered and filled before the QML loads, so the sidebar has its rows when it
    // is created.
    m->setLocations(ui::testing::fixtureRows());
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Tolvo.Ui\nLocalized { Sidebar { anchors.fill: parent } }");
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    window.resize(284, 400);
    root->setSize(QSizeF(284, 400));
    root->setParentItem(window.contentItem());
    window.show();
    // Items get active focus only in an active window, so being exposed would not be enough for
    // the key tests.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Found by its type, as a child of the loaded QML; the other parts are found by objectName.
    sidebar = root->findChild<SidebarController*>();
    field = root->findChild<QQuickItem*>(u"searchField"_s);
    list = root->findChild<QQuickItem*>(u"list"_s);
    box = root->findChild<QQuickItem*>(u"searchBox"_s);
    clear = root->findChild<QQuickItem*>(u"clearButton"_s);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
    // pointers without checking them.
    ASSERT_TRUE(sidebar && field && list && box && clear);
  }
  void TearDown() override {
    // TearDown runs even after a failed SetUp, when the root may still be null. The item leaves
    // the window before the view that owns it is destroyed.
    if (root) root->setParentItem(nullptr);
    view.reset();
    core::L10n::shared().setLang(u"en"_s);
  }

  void type(const char* keys) {
    // Sends one key press and release per character to the window, so the text goes to whichever
    // item has the focus.
    for (const char* c = keys; *c != 0; ++c) QTest::keyClick(&window, *c);
  }
  [[nodiscard]] QString text() const { return field->property("text").toString(); }
  [[nodiscard]] QPointF centre(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  // This and the pointers below belong to the loaded QML tree and are valid only until the view is
  // reset.
  SidebarController* sidebar = nullptr;
  QQuickItem* field = nullptr;
  QQuickItem* list = nullptr;
  QQuickItem* box = nullptr;
  QQuickItem* clear = nullptr;
};

TEST_F(SidebarView, ALetterTypedInTheListStartsASearchWithTheCaretAfterIt) {
  list->forceActiveFocus();
  ASSERT_EQ(sidebar->focus(), MacFocus::Value::list);
  QTest::keyClick(&window, Qt::Key_R);
  EXPECT_TRUE(field->hasActiveFocus());
  EXPECT_EQ(sidebar->focus(), MacFocus::Value::search);
  EXPECT_EQ(text(), u"r"_s);
  // The caret moves on the next turn.
  EXPECT_TRUE(QTest::qWaitFor([&] { return field->property("cursorPosition").toInt() == 1; }));
  // Further keys go to the field itself.
  type("ot");
  // This also depends on the caret: had it stayed in front of the first letter, the text would be
  // "otr".
  EXPECT_EQ(sidebar->query(), u"rot"_s);
  ASSERT_TRUE(sidebar->cursor());
  // The search moves the cursor to a match by itself, with no arrow key pressed.
  EXPECT_EQ(sidebar->cursor()->key.id, u"nl-rtm"_s);
  EXPECT_TRUE(clear->isVisible());
}

// A key with Control held and a space must not start a search, and the list keeps the focus. Down
// is the list's own key, and the first press lands on the fastest entry.
TEST_F(SidebarView, KeysInTheListThatAreNotItsPassOn) {
  list->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Space);
  EXPECT_EQ(sidebar->query(), QString());
  EXPECT_TRUE(list->hasActiveFocus());
  QTest::keyClick(&window, Qt::Key_Down);
  ASSERT_TRUE(sidebar->cursor());
  EXPECT_EQ(sidebar->cursor()->kind, ui::SidebarItem::Kind::fastest);
}

TEST_F(SidebarView, TheSearchFieldsArrowsReturnAndEscape) {
  field->forceActiveFocus();
  type("am");
  ASSERT_EQ(sidebar->query(), u"am"_s);
  ASSERT_TRUE(sidebar->cursor());
  // Matches keep the order of the rows, so nl-ams comes first and de-fra, Frankfurt am Main, is
  // next; Down moves from one to the other.
  EXPECT_EQ(sidebar->cursor()->key.id, u"nl-ams"_s);
  QTest::keyClick(&window, Qt::Key_Down);
  EXPECT_EQ(sidebar->cursor()->key.id, u"de-fra"_s);
  // Forgets earlier calls, so the first name recorded below is the one caused by Return.
  bench.calls.clear();
  QTest::keyClick(&window, Qt::Key_Return);
  // Return picks the row and connects to it.
  ASSERT_TRUE(m->selection());
  EXPECT_EQ(m->selection()->id, u"de-fra"_s);
  // value(0) gives an empty string when nothing was recorded, so a missing call fails the
  // comparison instead of reading past the end.
  EXPECT_EQ(bench.callNames().value(0), u"connectTo"_s);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_EQ(text(), QString());
  EXPECT_EQ(sidebar->query(), QString());
  EXPECT_TRUE(list->hasActiveFocus());
  EXPECT_EQ(sidebar->focus(), MacFocus::Value::list);
}

TEST_F(SidebarView, TheBoxMarksItsFocusAndTheClearButtonEmptiesIt) {
  const auto border = [&] {
    // The border is a grouped property, and QQmlProperty can read such dotted names where
    // QObject::property cannot.
    return std::pair(QQmlProperty::read(box, u"border.width"_s).toDouble(),
                     QQmlProperty::read(box, u"border.color"_s).value<QColor>());
  };
  // Looks the colour up with the current style and system traits, so the expected value holds in
  // light and dark appearance alike.
  const auto token = [](const char* name) {
    return design::Palette::shared().color(QString::fromLatin1(name),
                                           design::Look::shared().style(),
                                           design::SystemTraits::shared().traits());
  };
  list->forceActiveFocus();
  EXPECT_EQ(border(), std::pair(1.0, token("border")));
  EXPECT_FALSE(clear->isVisible());
  // A click anywhere on the box focuses the field.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPointF(box->mapToScene({4, 15})).toPoint());
  EXPECT_TRUE(field->hasActiveFocus());
  EXPECT_EQ(border(), std::pair(1.5, token("accent")));
  type("<b>x</b>");
  EXPECT_TRUE(clear->isVisible());
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre(clear).toPoint());
  EXPECT_EQ(sidebar->query(), QString());
  EXPECT_EQ(text(), QString());
  EXPECT_FALSE(clear->isVisible());
}

TEST_F(SidebarView, TheBoxMirrorsInPersian) {
  auto* magnifier = root->findChild<QQuickItem*>(u"magnifier"_s);
  ASSERT_NE(magnifier, nullptr);
  EXPECT_LT(magnifier->x(), field->x());
  core::L10n::shared().setLang(u"fa"_s);
  // The positions may settle a little after the language changes, so the test waits for the swap.
  EXPECT_TRUE(QTest::qWaitFor([&] { return magnifier->x() > field->x(); }));
}

}  // namespace

namespace {

// Tests the footer on its own, without the rest of the sidebar, so it repeats the setup that the
// fixture does for the other tests.
TEST(SidebarFooterView, TheSwitchFlipsAndTheRowOpensTheSettings) {
  ModelBench bench;
  auto m = bench.make();
  ui::registerSidebar();
  ui::testing::registerWindowTypes(*m);
  // The settings window opens through the shared commands, as in the application.
  ui::testing::RecordingHost host;
  // While this object lives, requests to open the settings reach the recording host, whose log is
  // compared below.
  ui::testing::ScopedHost hosting(host);
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Probe.qml"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(import QtQuick
import Tolvo.Ui
Localized {
  SidebarFooter { width: 284 }
})");
  file.close();
  harness::QmlView view(QUrl::fromLocalFile(path));
  auto* root = qobject_cast<QQuickItem*>(view.root());
  ASSERT_NE(root, nullptr);
  QQuickWindow window;
  window.resize(284, 200);
  root->setSize(QSizeF(284, 200));
  root->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto click = [&](const char* name) {
    auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr);
    // A click is sent to a point and not to an item, so a hidden item would miss it without any
    // sign; this check names the item instead.
    ASSERT_TRUE(item->isVisible()) << name;
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
  };
  click("stealthSwitch");
  EXPECT_TRUE(m->stealthOn());
  click("stealthSwitch");
  EXPECT_FALSE(m->stealthOn());
  // After a flip the switch still shows the model's value, whoever changes it.
  click("stealthSwitch");
  // The third click has turned stealth on, and this turns it off from outside the switch. A click
  // that replaced the switch's binding with a fixed value would leave it showing on.
  m->setStealth(false);
  EXPECT_FALSE(root->findChild<QQuickItem*>(u"stealthSwitch"_s)->property("checked").toBool());
  click("settingsButton");
  EXPECT_EQ(host.log, QStringList{u"openSettings"_s});
  // The settings button opens the settings without asking for the server type; the row below does
  // both.
  EXPECT_FALSE(m->openServerType());

  core::Entitlement e;
  e.serving = true;
  e.features = core::Features{true};
  m->setEntitlement(e);
  click("serverTypeRow");
  EXPECT_TRUE(m->openServerType());
  // The log is not cleared in between, so the second entry is the one from the row.
  EXPECT_EQ(host.log, (QStringList{u"openSettings"_s, u"openSettings"_s}));
  // Takes the item out of the window while both still exist, since the view owns it and the window
  // goes first at the end of the scope.
  root->setParentItem(nullptr);
}

}  // namespace
