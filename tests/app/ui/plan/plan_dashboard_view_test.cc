// The plan and usage dashboard as drawn: both routes' views alike, slot marks that fill from
// the left in Arabic too, tiles side by side or stacked at the accessibility sizes, the
// devices tile's tap, and F5 loading again.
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
#include "design/outlined_shape.h"
#include "design/system_traits.h"
#include "ui/plan/plan_dashboard.h"

// Q_IMPORT_QML_PLUGIN links the static plugin behind the "import Tolvo.Ui" that load() writes into
// its probe. It stands outside the namespace because the macro declares names of its own.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using model::testing::spinUntil;

// A count of bytes, not a length of time: the usage test gives its days one, two and three times
// this much traffic.
constexpr qint64 kDay = 1'000'000'000;

// Tests share one model, one window and one loaded view. The view owns the root item and the
// window only shows it, so root must be detached before the view goes. The model is declared
// before the window and the view and therefore outlives both.
class PlanDashboardView : public ::testing::Test {
 protected:
  // Fills the model before load() creates any QML against it. Two devices used of a limit of five
  // is what the slot test reads back: marks 0 and 1 filled, marks 2 to 4 empty.
  void SetUp() override {
    core::Entitlement e = model::testing::servingEntitlement();
    e.plan = core::Plan{.id = u"p"_s, .name = {.en = u"Pro"_s}};
    // Counted from the entitlement's own server time, so the two stay twenty days apart on
    // whatever day the test runs.
    e.periodEnd = e.serverTime.addDays(20);
    e.autoRenew = true;
    e.deviceLimit = 5;
    e.devicesUsed = 2;
    m->setEntitlement(e);
    m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    ui::testing::registerWindowTypes(*m);
  }
  // Detaches the item while it still exists, then destroys it with its view. Language and type
  // size are shared by the whole process, so without the resets the Arabic and accessibility
  // settings would leak into later tests.
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
    core::L10n::shared().setLang(u"en"_s);
    design::SystemTraits::shared().overrideTypeSize(std::nullopt);
  }

  // The view in a window of its own, mirrored in a right-to-left language as the windows
  // mirror their content.
  void load(const QString& type = u"PlanView"_s, bool loads = false) {
    // The type fills %1 and the flag %2, so load(u"UsageView"_s) gives "UsageView { objectName:
    // "page"; ... loads: false }". The assertions here leave only load() itself, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    const QString body =
        u"Localized { width: 560; height: 900; %1 { objectName: \"page\"; anchors.fill: parent; "
        u"loads: %2 } }"_s.arg(type, loads ? u"true"_s : u"false"_s);
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((u"import QtQuick\nimport Tolvo.Ui\n"_s + body).toUtf8());
    // Closing flushes the text to disk before the view reads the same path.
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr) << view->takeWarnings().join(u'\n').toStdString();
    window.resize(560, 900);
    // Sets the visual parent only; ownership stays with the view.
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    // Key events such as F5 need an active window, so the test waits for that rather than assuming
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
  }

  [[nodiscard]] QQuickItem* item(const QString& name) const { return find(root, name); }
  // Searches depth first through the visual children, starting with the item itself, and returns
  // the first match or null. Items made by a Repeater are visual children but not always QObject
  // children, so findChild could miss them.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from == nullptr) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* hit = find(child, name)) return hit;
    return nullptr;
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    // The root sits at the window's top left corner, so scene coordinates serve as window
    // coordinates for the mouse.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }
  // Scene coordinates let items under different parents be compared.
  [[nodiscard]] static QPointF scenePos(QQuickItem* target) {
    return target->mapToScene(QPointF(0, 0));
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  QQuickItem* root = nullptr;
};

TEST_F(PlanDashboardView, TheUsageAndPlanRoutesShowTheSamePage) {
  for (const QString& type : {u"UsageView"_s, u"PlanView"_s}) {
    // Each pass drops the former route's view in the same order as TearDown. Clearing root keeps
    // TearDown off a deleted item should load() fail before setting it again.
    if (root) root->setParentItem(nullptr);
    root = nullptr;
    view.reset();
    ASSERT_NO_FATAL_FAILURE(load(type));
    EXPECT_EQ(item(u"page"_s)->property("title").toString(), core::L(u"plan.usageTitle"_s))
        << type.toStdString();
    ASSERT_NE(item(u"plan"_s), nullptr) << type.toStdString();
    EXPECT_TRUE(item(u"plan"_s)->isVisible()) << type.toStdString();
    EXPECT_FALSE(item(u"noPlan"_s)->isVisible()) << type.toStdString();
  }
}

TEST_F(PlanDashboardView, SlotMarksFillFromTheLeftInArabicToo) {
  core::L10n::shared().setLang(u"ar"_s);
  ASSERT_NO_FATAL_FAILURE(load());
  QList<QQuickItem*> marks;
  for (int i = 0; i < 5; ++i) {
    marks << item(u"mark%1"_s.arg(i));
    ASSERT_NE(marks.last(), nullptr) << i;
  }
  // Strictly rising positions show that the row of marks is not mirrored along with the page.
  for (int i = 1; i < 5; ++i) EXPECT_LT(scenePos(marks[i - 1]).x(), scenePos(marks[i]).x()) << i;
  EXPECT_EQ(marks[1]->property("face").value<design::ShapeFace>().fill, u"accent"_s);
  EXPECT_TRUE(marks[2]->property("face").value<design::ShapeFace>().fill.isEmpty());
  // The tile itself still reads from the right: its marks stand on the right-hand side.
  EXPECT_GT(scenePos(marks[0]).x(),
            scenePos(item(u"devicesTile"_s)).x() + item(u"devicesTile"_s)->width() / 2);
}

TEST_F(PlanDashboardView, TilesSideBySideOrStackedAtAccessibilitySizes) {
  ASSERT_NO_FATAL_FAILURE(load());
  QQuickItem* days = item(u"daysTile"_s);
  QQuickItem* devices = item(u"devicesTile"_s);
  ASSERT_TRUE(days && devices);
  EXPECT_DOUBLE_EQ(scenePos(days).y(), scenePos(devices).y());
  EXPECT_DOUBLE_EQ(days->height(), devices->height()) << "as high as the taller";
  EXPECT_DOUBLE_EQ(days->width(), devices->width());

  // The size changes while the view is open, so this also covers the layout following the change.
  // The events must run before the positions are read.
  design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(scenePos(days).x(), scenePos(devices).x());
  EXPECT_GT(scenePos(devices).y(), scenePos(days).y() + days->height());
}

TEST_F(PlanDashboardView, TheDevicesTileOpensTheDeviceListAndF5LoadsAgain) {
  ASSERT_NO_FATAL_FAILURE(load(u"PlanView"_s, true));
  // Waiting for the first request means that the second one counted below can only follow the F5
  // press.
  ASSERT_TRUE(spinUntil([&] { return bench.service.count(u"/v1/me/usage"_s) == 1; }));

  QQuickItem* tile = item(u"devicesTile"_s);
  ASSERT_NE(tile, nullptr);
  const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  QCoreApplication::processEvents();
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::devices});

  QTest::keyClick(&window, Qt::Key_F5);
  EXPECT_TRUE(spinUntil([&] { return bench.service.count(u"/v1/me/usage"_s) == 2; }));
  // The failed loads end before the view goes.
  model::testing::spinFor(std::chrono::milliseconds(20));
}

TEST_F(PlanDashboardView, TheUsageSectionWaitsThenShowsTheChartStepsSwitchesAndPicks) {
  ASSERT_NO_FATAL_FAILURE(load());
  auto* screen =
      qobject_cast<ui::PlanDashboardScreen*>(item(u"page"_s)->property("screen").value<QObject*>());
  ASSERT_NE(screen, nullptr);
  // With loads false nothing is requested, so the section keeps waiting until the test hands it a
  // state through show().
  EXPECT_TRUE(item(u"usageWaiting"_s)->isVisible());
  EXPECT_FALSE(item(u"chartCard"_s)->isVisible());

  screen->show({.loaded = true, .failed = true});
  QCoreApplication::processEvents();
  EXPECT_FALSE(item(u"usageWaiting"_s)->isVisible());
  EXPECT_TRUE(item(u"usageMessage"_s)->isVisible());

  core::UsageReport report;
  for (int i = 0; i < 3; ++i)
    report.days << core::UsageReport::Day{.day = QDate(2026, 11, 29 + i).toString(u"yyyy-MM-dd"_s),
                                          .normalBytes = kDay * (i + 1)};
  report.devices = {{.deviceId = u"mac"_s, .normalBytes = kDay}};
  screen->show(ui::afterLoad({}, report));
  QCoreApplication::processEvents();
  ASSERT_TRUE(item(u"chartCard"_s)->isVisible());
  EXPECT_TRUE(item(u"deviceCard"_s)->isVisible());
  EXPECT_FALSE(item(u"legend"_s)->isVisible()) << "no stealth traffic";
  EXPECT_FALSE(item(u"next"_s)->isEnabled());

  // Loading picks the last day, which is why next is disabled above and one step back lands on the
  // second.
  click(item(u"previous"_s));
  EXPECT_EQ(screen->picked(), std::optional(u"2026-11-30"_s));

  // A press on the plot picks the day under it; letting go keeps it.
  QQuickItem* plot = item(u"plot"_s);
  // Three days divide the plot into thirds, so a sixth of the width is the middle of the first
  // day's band.
  const QPoint first = plot->mapToScene(QPointF(plot->width() / 6, plot->height() / 2)).toPoint();
  QTest::mousePress(&window, Qt::LeftButton, {}, first);
  EXPECT_EQ(screen->picked(), std::optional(u"2026-11-29"_s));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, first);
  EXPECT_EQ(screen->picked(), std::optional(u"2026-11-29"_s));

  click(item(u"viewSwitch"_s));
  EXPECT_TRUE(screen->table());
  EXPECT_TRUE(item(u"dayTable"_s)->isVisible());
  EXPECT_FALSE(item(u"chart"_s)->isVisible());
  EXPECT_EQ(screen->picked(), std::optional(u"2026-11-29"_s)) << "the table picks nothing";
}

}  // namespace
