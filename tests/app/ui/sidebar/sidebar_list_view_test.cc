// The sidebar's list as drawn over the application model: arrowing past the visible rows
// scrolls the cursor's row into view; a new measurement or a reload leaves the hovered row
// the same, still hovered; a double click picks and connects once, and on the location in
// use nothing restarts; Return on a country folds it.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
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
#include "ui/sidebar/sidebar_list_model.h"

// The QML module's plugin is imported by sidebar_view_test.cc, in the same program.

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using ui::SidebarItem;
using ui::testing::normal;

class SidebarListView : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::registerSidebar();
    design::Look::shared().setStyle(design::AppStyle::pulse);
    ui::testing::registerWindowTypes(*m);
    m->setLocations(ui::testing::fixtureRows());
    m->setLocationsLoaded(true);
  }
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
  }

  void load() {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Tolvo.Ui\nLocalized { Sidebar { anchors.fill: parent } }");
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    // Tall enough for every fixture row to show.
    window.resize(284, 700);
    root->setSize(QSizeF(284, 700));
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    sidebar = root->findChild<ui::SidebarController*>();
    list = root->findChild<QQuickItem*>(u"list"_s);
    ASSERT_TRUE(sidebar && list);
    entries = qobject_cast<ui::SidebarListModel*>(list->property("entries").value<QObject*>());
    ASSERT_NE(entries, nullptr);
  }

  // The view of an item's row; none while it is not built.
  [[nodiscard]] QQuickItem* row(const SidebarItem& item) const {
    const int at = entries->indexOf(item);
    QQuickItem* entry = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry),
                              Q_ARG(int, at));
    auto* loader = entry ? entry->findChild<QObject*>(u"entryLoader"_s) : nullptr;
    return loader ? qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>()) : nullptr;
  }
  // Whether the whole row lies inside the list's visible area.
  [[nodiscard]] bool inView(QQuickItem* item) const {
    const QRectF r = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
    return r.top() >= -0.5 && r.bottom() <= list->height() + 0.5;
  }
  void doubleClick(QQuickItem* item) {
    // Away from the trailing edge, where a hovered row puts its favourite button.
    QTest::mouseDClick(&window, Qt::LeftButton, {},
                       item->mapToScene(QPointF(40, item->height() / 2)).toPoint());
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  ui::SidebarController* sidebar = nullptr;
  QQuickItem* list = nullptr;
  ui::SidebarListModel* entries = nullptr;
};

TEST_F(SidebarListView, ArrowingPastTheVisibleRowsScrollsTheCursorIntoView) {
  QList<core::Location> many;
  for (const char* code : {"AT", "BE", "BG", "CH", "CZ", "DK", "EE", "ES", "FI", "FR",
                           "GR", "HU", "IE", "IT", "LT", "LU", "LV", "NO", "PL", "PT"}) {
    const QString c = QString::fromLatin1(code);
    many.push_back(ui::testing::place(c.toLower() + u"-1"_s, c, c + u" City"_s));
  }
  m->setLocations(many);
  load();
  list->forceActiveFocus();
  ASSERT_EQ(list->property("contentY").toDouble(), list->property("originY").toDouble());
  for (int i = 0; i < 35; ++i) QTest::keyClick(&window, Qt::Key_Down);
  ASSERT_TRUE(sidebar->cursor());
  const SidebarItem last = entries->entries().back().item;
  EXPECT_EQ(*sidebar->cursor(), last);
  QQuickItem* shown = row(last);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(inView(shown));
  // And back up to the top.
  for (int i = 0; i < 35; ++i) QTest::keyClick(&window, Qt::Key_Up);
  QQuickItem* first = row(SidebarItem::fastest());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(inView(first));
}

TEST_F(SidebarListView, AMeasurementOrAReloadLeavesTheHoveredRowHovered) {
  load();
  QQuickItem* hovered = row(SidebarItem::location(normal("nl-rtm")));
  ASSERT_NE(hovered, nullptr);
  QTest::mouseMove(&window, QPoint(270, 690));
  QTest::mouseMove(&window, hovered->mapToScene(QPointF(40, hovered->height() / 2)).toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return hovered->property("hover").toBool(); }));
  const QPointer<QQuickItem> kept = hovered;
  QSignalSpy resets(entries, &QAbstractItemModel::modelReset);
  QSignalSpy layouts(entries, &QAbstractItemModel::layoutChanged);
  QSignalSpy removed(entries, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(entries, &QAbstractItemModel::rowsInserted);

  m->setLatency({{normal("nl-rtm"), 31}, {normal("nl-ams"), 12}});
  QList<core::Location> reloaded = ui::testing::fixtureRows();
  reloaded[3].load = 0.8;
  m->setLocations(reloaded);
  QTest::qWait(50);

  EXPECT_EQ(resets.count() + layouts.count() + removed.count() + inserted.count(), 0);
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(row(SidebarItem::location(normal("nl-rtm"))), kept.data());
  EXPECT_TRUE(kept->property("hover").toBool());
}

TEST_F(SidebarListView, ADoubleClickPicksAndConnectsOnceAndNeverRestartsTheLocationInUse) {
  load();
  QQuickItem* york = row(SidebarItem::location(normal("us-nyc")));
  ASSERT_NE(york, nullptr);
  doubleClick(york);
  ASSERT_TRUE(m->selection());
  EXPECT_EQ(*m->selection(), normal("us-nyc"));
  EXPECT_EQ(bench.callNames().count(u"connectTo"_s), 1);

  // Connected to it: a double click on its row neither picks nor restarts nor stops.
  core::ConnectResult result;
  result.locationId = u"us-nyc"_s;
  result.kind = u"normal"_s;
  m->setResult(result);
  m->setTarget(normal("us-nyc"));
  m->setConn(model::Conn::connected());
  bench.calls.clear();
  york = row(SidebarItem::location(normal("us-nyc")));
  ASSERT_NE(york, nullptr);
  doubleClick(york);
  for (const QString& name : bench.callNames()) {
    EXPECT_NE(name, u"connectTo"_s);
    EXPECT_NE(name, u"disconnect"_s);
  }
  EXPECT_EQ(m->conn(), model::Conn::connected());
  EXPECT_EQ(*m->selection(), normal("us-nyc"));
}

TEST_F(SidebarListView, ReturnOnACountryFoldsIt) {
  load();
  list->forceActiveFocus();
  // The fastest entry, Germany's one city, then the Netherlands.
  for (int i = 0; i < 3; ++i) QTest::keyClick(&window, Qt::Key_Down);
  ASSERT_TRUE(sidebar->cursor());
  ASSERT_EQ(*sidebar->cursor(), SidebarItem::country(u"NL"_s));
  ASSERT_NE(row(SidebarItem::location(normal("nl-ams"))), nullptr);
  const int before = entries->rowCount();
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_TRUE(sidebar->folded().contains(u"NL"_s));
  EXPECT_EQ(entries->rowCount(), before - 2);
  EXPECT_EQ(entries->indexOf(SidebarItem::location(normal("nl-ams"))), -1);
  EXPECT_EQ(bench.callNames().count(u"connectTo"_s), 0);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_FALSE(sidebar->folded().contains(u"NL"_s));
  EXPECT_EQ(entries->rowCount(), before);
}

}  // namespace
