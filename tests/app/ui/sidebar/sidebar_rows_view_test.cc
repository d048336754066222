// The sidebar's row views as drawn over the application model: a double click runs click,
// click and connect on a row and only the two clicks on a country header; the chosen
// location is marked on every row that lists it but filled only on the list's own row;
// hovering trades the status for the favourite button, whose click toggles the favourite
// without reaching the row; a nested row drops flag and country line.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/l10n.h"
#include "design/look.h"
#include "ui/sidebar/sidebar_controller.h"

// The QML module's plugin is imported by sidebar_view_test.cc, in the same program.

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using ui::testing::normal;

// Draws sidebar rows in a real window and checks what the mouse and the model do to them. Each
// test gives load() some QML, which is wrapped in a recording column and shown; the test then
// sends mouse events or changes the model and reads back visibility, opacity, colour and the
// recorded calls. SetUp must come first, since it registers the types and fills the model that the
// loaded rows draw from. The style and the language are shared by the whole program, so the
// fixture sets the first before each test and resets the second afterwards.
class SidebarRowsView : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::registerSidebar();
    design::Look::shared().setStyle(design::AppStyle::pulse);
    ui::testing::registerWindowTypes(*m);
    // The locations are in the model before any row is created, so a row finds its locationId from
    // the start.
    m->setLocations(ui::testing::fixtureRows());
  }
  void TearDown() override {
    // The view owns the root item and the window only shows it, so the item leaves the window
    // before its view is destroyed. The root is still null if a test failed before loading it.
    if (root) root->setParentItem(nullptr);
    view.reset();
    core::L10n::shared().setLang(u"en"_s);
  }

  // Loads `body` in a column 284 wide whose `calls` lists what the rows reported.
  void load(const QString& body) {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The test's QML takes the place of %1. record() assigns a new array instead of pushing to the
    // old one, because a QML var property reports a change only when it is assigned.
    file.write(
        uR"(import QtQuick
import Tolvo.Ui
Localized {
  id: probe
  property var calls: []
  function record(name) { calls = calls.concat([name]) }
  Column {
    width: 284
%1
  }
})"_s.arg(body)
            .toUtf8());
    // Closing writes out buffered text, so the view reads a complete file.
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    window.resize(284, 400);
    root->setSize(QSizeF(284, 400));
    root->setParentItem(window.contentItem());
    window.show();
    // Mouse events are sent to the window, so it has to be on screen before a test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  [[nodiscard]] QQuickItem* item(const QString& name) const {
    // Finds an item at any depth by its objectName, and gives null if there is none.
    return root->findChild<QQuickItem*>(name);
  }
  // The named child of the named row.
  [[nodiscard]] QQuickItem* part(const QString& row, const QString& name) const {
    // The search starts at the row because parts such as "check" have the same name in each row; a
    // search from the root could return another row's part.
    auto* r = item(row);
    return r ? r->findChild<QQuickItem*>(name) : nullptr;
  }
  [[nodiscard]] QPoint centre(QQuickItem* it) const {
    // The mouse functions take window coordinates, and the root item fills the window's content,
    // so scene coordinates serve directly.
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
  }
  [[nodiscard]] QStringList calls() const { return root->property("calls").toStringList(); }
  [[nodiscard]] static double fillAlpha(QQuickItem* row) {
    auto* fill = row->findChild<QQuickItem*>(u"rowFill"_s);
    // A missing fill gives -1, which fails both the check for exactly 0 and the check for more
    // than 0.
    return fill ? fill->property("color").value<QColor>().alphaF() : -1;
  }

  // The bench makes the model and is declared before it, so it is destroyed after it.
  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow window;
  // Borrowed from the view, and valid only until the view is reset.
  QQuickItem* root = nullptr;
};

TEST_F(SidebarRowsView, ADoubleClickConnectsOnARowAndOnlyClicksOnACountry) {
  load(
      uR"(    SidebarRow { objectName: "row"; width: parent.width; locationId: "nl-ams"; locationKind: "normal"; main: true; onClickAction: probe.record("row.click"); onConnectAction: probe.record("row.connect") }
    SidebarCountry { objectName: "country"; width: parent.width; code: "NL"; count: 2; onClickAction: probe.record("country.click"); onConnectAction: probe.record("country.connect") }
    SidebarFastest { objectName: "fastest"; width: parent.width; onClickAction: probe.record("fastest.click"); onConnectAction: probe.record("fastest.connect") })"_s);
  const auto doubleClick = [&](const char* name) {
    auto* it = item(QString::fromLatin1(name));
    ASSERT_NE(it, nullptr);
    // Away from the trailing edge, where a hovered row puts its favourite button.
    const QPoint at = it->mapToScene(QPointF(40, it->height() / 2)).toPoint();
    // Press and release twice, the second press a double click.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, at);
    // Waiting out the double-click interval keeps the next press from being counted together with
    // this one.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  };
  doubleClick("row");
  EXPECT_EQ(calls(), (QStringList{u"row.click"_s, u"row.click"_s, u"row.connect"_s}));
  doubleClick("country");
  // The list of calls keeps growing: the row left three entries, so the country's start at index
  // 3, and with its two the fastest entry's start at index 5.
  EXPECT_EQ(calls().mid(3), (QStringList{u"country.click"_s, u"country.click"_s}));
  doubleClick("fastest");
  EXPECT_EQ(calls().mid(5),
            (QStringList{u"fastest.click"_s, u"fastest.click"_s, u"fastest.connect"_s}));
}

TEST_F(SidebarRowsView, TheChosenLocationIsMarkedEverywhereAndFilledOnlyInTheList) {
  m->setSelections({{u"normal"_s, normal("nl-ams")}});
  // Four entries could claim the selection: three rows show nl-ams, but only the one with main set
  // may be filled. The row for nl-rtm has main set as well, which shows that main alone fills
  // nothing.
  load(
      uR"(    SidebarFastest { objectName: "fastest"; width: parent.width }
    SidebarRow { objectName: "recent"; width: parent.width; locationId: "nl-ams"; locationKind: "normal" }
    SidebarRow { objectName: "favourite"; width: parent.width; locationId: "nl-ams"; locationKind: "normal" }
    SidebarRow { objectName: "main"; width: parent.width; locationId: "nl-ams"; locationKind: "normal"; main: true }
    SidebarRow { objectName: "other"; width: parent.width; locationId: "nl-rtm"; locationKind: "normal"; main: true })"_s);
  for (const char* name : {"recent", "favourite", "main"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(part(QString::fromLatin1(name), u"check"_s)->isVisible());
  }
  EXPECT_FALSE(part(u"other"_s, u"check"_s)->isVisible());
  EXPECT_FALSE(part(u"fastest"_s, u"check"_s)->isVisible());
  EXPECT_GT(fillAlpha(item(u"main"_s)), 0);
  for (const char* name : {"recent", "favourite", "other", "fastest"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fillAlpha(item(QString::fromLatin1(name))), 0);
  }

  // With no selection the mark passes to the fastest entry. The check marks switch at once, so
  // they are read directly, while the fills are waited for.
  m->setSelections({});
  EXPECT_TRUE(part(u"fastest"_s, u"check"_s)->isVisible());
  EXPECT_FALSE(part(u"main"_s, u"check"_s)->isVisible());
  // The fills fade.
  QTRY_VERIFY(fillAlpha(item(u"fastest"_s)) > 0);
  QTRY_COMPARE(fillAlpha(item(u"main"_s)), 0.0);
}

TEST_F(SidebarRowsView, HoverShowsTheFavouriteButtonWhoseClickStaysOffTheRow) {
  load(
      uR"(    SidebarRow { objectName: "row"; width: parent.width; locationId: "nl-ams"; locationKind: "normal"; main: true; onClickAction: probe.record("row.click"); onConnectAction: probe.record("row.connect") })"_s);
  auto* row = item(u"row"_s);
  auto* status = part(u"row"_s, u"status"_s);
  auto* star = part(u"row"_s, u"favoriteButton"_s);
  ASSERT_TRUE(row && status && star);
  // This point lies near the window's lower edge, below the single row, so the test starts with
  // the pointer off the row.
  QTest::mouseMove(&window, QPoint(270, 390));
  QTRY_VERIFY(!star->isVisible());
  // The status is hidden through its opacity rather than its visibility, so opacity is what the
  // test reads.
  EXPECT_EQ(status->opacity(), 1);

  QTest::mouseMove(&window, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
  QTRY_VERIFY(star->isVisible());
  EXPECT_EQ(status->opacity(), 0);

  QTest::mouseMove(&window, centre(star));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre(star));
  // One click adds exactly this key to the model, and the second click below removes it again.
  EXPECT_EQ(m->favorites(), QList<core::RowKey>{normal("nl-ams")});
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u',').toStdString();
  // Still over the row: the button stays to take the favourite off again.
  EXPECT_TRUE(star->isVisible());
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre(star));
  EXPECT_TRUE(m->favorites().isEmpty());

  QTest::mouseMove(&window, QPoint(270, 390));
  QTRY_VERIFY(!star->isVisible());
  EXPECT_EQ(status->opacity(), 1);
}

TEST_F(SidebarRowsView, ANestedRowDropsFlagAndCountryAndIsLower) {
  load(
      uR"(    SidebarRow { objectName: "nested"; width: parent.width; locationId: "nl-ams"; locationKind: "normal"; main: true; nested: true }
    SidebarRow { objectName: "alone"; width: parent.width; locationId: "nl-ams"; locationKind: "normal"; main: true })"_s);
  // Both rows show the same location and differ only in nested, so any difference between them
  // comes from that property.
  EXPECT_FALSE(part(u"nested"_s, u"flag"_s)->isVisible());
  EXPECT_FALSE(part(u"nested"_s, u"countryLine"_s)->isVisible());
  EXPECT_TRUE(part(u"alone"_s, u"flag"_s)->isVisible());
  EXPECT_TRUE(part(u"alone"_s, u"countryLine"_s)->isVisible());
  // 24 and 34 points of content, with 5 above and below.
  EXPECT_GE(item(u"nested"_s)->height(), 34);
  EXPECT_LT(item(u"nested"_s)->height(), item(u"alone"_s)->height());
  EXPECT_GE(item(u"alone"_s)->height(), 44);
}

TEST_F(SidebarRowsView, TheChevronTurnsTheOtherWayInPersian) {
  load(
      uR"(    SidebarCountry { objectName: "open"; width: parent.width; code: "NL"; count: 2; open: true }
    SidebarCountry { objectName: "folded"; width: parent.width; code: "DE"; count: 1 })"_s);
  EXPECT_EQ(part(u"open"_s, u"chevron"_s)->rotation(), 90);
  EXPECT_EQ(part(u"folded"_s, u"chevron"_s)->rotation(), 0);
  // The expected count text comes from the same plural lookup, so the test does not depend on the
  // wording.
  EXPECT_EQ(part(u"open"_s, u"cityCount"_s)->property("text").toString(),
            core::L->plural(u"picker.row.cities"_s, 2));
  // The language changes while the rows are on screen, so the angle has to follow without a
  // reload. The folded country stays at 0.
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(part(u"open"_s, u"chevron"_s)->rotation(), -90);
  EXPECT_EQ(part(u"folded"_s, u"chevron"_s)->rotation(), 0);
}

}  // namespace
