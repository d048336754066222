// The home layout as drawn over the application model: the ring's tooltip, its keyboard
// indicator and keys, the ring area's bounds and the column's scrolling at short and tall windows,
// the compact banner and the live readouts, each look's own parts only, and the sidebar's width and
// toggle.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QQmlExtensionPlugin>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "ui/home/home_pieces.h"
#include "ui/sidebar/sidebar_controller.h"
#include "ui/window/home_layout.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::testing::ModelBench;
using ui::HomeLayout;
using ui::MacFocus;

// A plan on hold: its problem shows in the banner.
core::Entitlement held() {
  core::Entitlement e;
  e.status = u"on_hold"_s;
  e.serving = false;
  return e;
}

// The ring's taps, counted: the layout is pointed here once the view is up.
class RingTaps final : public model::HomeLayoutModel {
 public:
  int taps = 0;
  [[nodiscard]] const Conn& conn() const override { return conn_; }
  [[nodiscard]] bool showPicker() const override { return false; }
  void setShowPicker(bool) override {}
  QCoro::Task<> loadLocations(bool) override { co_return; }
  QCoro::Task<> probeLatency() override { co_return; }
  void tapRing() override { ++taps; }

 private:
  Conn conn_ = Conn::disconnected();
};

class HomeLayoutView : public ::testing::TestWithParam<design::AppStyle> {
 protected:
  void SetUp() override {
    ui::registerHome();
    ui::registerSidebar();
    ui::registerHomeLayout();
    design::Look::shared().setStyle(GetParam());
    ui::testing::registerWindowTypes(*m);
    m->setLocations(ui::testing::fixtureRows());
  }
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }

  void load(int width, int height) {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Tolvo.Ui\nLocalized { MacMain { anchors.fill: parent } }");
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    resize(width, height);
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    layout = root->findChild<HomeLayout*>();
    ringArea = root->findChild<QQuickItem*>(u"ringArea"_s);
    ring = root->findChild<QQuickItem*>(u"ring"_s);
    indicator = root->findChild<QQuickItem*>(u"focusIndicator"_s);
    home = root->findChild<QQuickItem*>(u"home"_s);
    ASSERT_TRUE(layout && ringArea && ring && indicator && home);
  }
  void resize(int width, int height) {
    window.resize(width, height);
    root->setSize(QSizeF(width, height));
  }
  [[nodiscard]] QPointF centre(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  }
  [[nodiscard]] bool scrolls() const { return home->property("scrolls").toBool(); }
  [[nodiscard]] double ideal() const {
    return home->property("fixedHeight").toDouble() + ui::HomeColumnRules::kRingAreaMin;
  }
  [[nodiscard]] QQuickItem* find(const char* name) const {
    return root->findChild<QQuickItem*>(QString::fromLatin1(name));
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  HomeLayout* layout = nullptr;
  QQuickItem* ringArea = nullptr;
  QQuickItem* ring = nullptr;
  QQuickItem* indicator = nullptr;
  QQuickItem* home = nullptr;
};

// The ring's tooltip names what a click does now, also when the connection came up while
// the tooltip waited to show.
TEST_P(HomeLayoutView, TheRingsTooltipNamesItsCurrentAction) {
  load(900, 700);
  QObject* status = home->property("status").value<QObject*>();
  ASSERT_NE(status, nullptr);
  const auto shownTip = [&]() -> QString {
    for (QQuickItem* layer : window.contentItem()->childItems())
      for (QQuickItem* popup : layer->childItems())
        if (popup->isVisible() && popup->parent() && popup->parent()->inherits("QQuickToolTip"))
          return popup->parent()->property("text").toString();
    return {};
  };
  const QString connect = status->property("ringLabel").toString();
  QTest::mouseMove(&window, centre(ring).toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownTip() == connect; }, 2000));

  // Away and back: the tooltip goes, and while it waits to show again the tunnel comes up.
  QTest::mouseMove(&window, QPoint(window.width() - 5, window.height() - 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownTip().isEmpty(); }, 2000));
  QTest::mouseMove(&window, centre(ring).toPoint());
  m->setConn(Conn::connecting());
  m->setConn(Conn::connected());
  const QString disconnect = status->property("ringLabel").toString();
  ASSERT_NE(disconnect, connect);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shownTip().isEmpty(); }, 2000));
  EXPECT_EQ(shownTip(), disconnect);
}

TEST_P(HomeLayoutView, TheIndicatorFollowsAKeyboardFocusOnTheRingOnly) {
  load(900, 700);
  // The list holds the first focus; Tab goes on to the sidebar's stealth switch at its foot,
  // then to the ring.
  EXPECT_EQ(layout->focus(), MacFocus::Value::list);
  find("list")->forceActiveFocus();
  QTest::keyClick(&window, Qt::Key_Tab);
  QQuickItem* stealth = find("stealthSwitch");
  ASSERT_NE(stealth, nullptr);
  EXPECT_TRUE(stealth->hasActiveFocus());
  EXPECT_FALSE(indicator->isVisible());
  QTest::keyClick(&window, Qt::Key_Tab);
  ASSERT_EQ(layout->focus(), MacFocus::Value::ring);
  EXPECT_TRUE(layout->tabbed());
  EXPECT_TRUE(indicator->isVisible());
  // A line of 3 in the accent colour: a circle inset by 0.22 of the extent in pulse, a
  // rounded square 6 outside the ring in signal.
  QObject* line = find("focusLine");
  ASSERT_NE(line, nullptr);
  QObject* border = line->property("border").value<QObject*>();
  EXPECT_EQ(border->property("width").toInt(), 3);
  EXPECT_EQ(border->property("color").value<QColor>(),
            design::Palette::shared().color(u"accent"_s, GetParam(),
                                            design::SystemTraits::shared().traits()));
  const double extent = ringArea->property("extent").toDouble();
  const bool signal = GetParam() == design::AppStyle::signal;
  EXPECT_NEAR(indicator->width(), signal ? extent + 12 : 0.56 * extent, 0.01);
  EXPECT_EQ(line->property("radius").toDouble(), signal ? 8 : indicator->width() / 2);

  RingTaps taps;
  layout->setPort(&taps);
  QTest::keyClick(&window, Qt::Key_Space);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(taps.taps, 2);
  EXPECT_TRUE(indicator->isVisible());

  // A click on the ring taps it and takes the indicator away.
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre(ring).toPoint());
  EXPECT_EQ(taps.taps, 3);
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_EQ(layout->focus(), MacFocus::Value::ring);

  // The focus that a click gives shows none either.
  find("list")->forceActiveFocus();
  EXPECT_EQ(layout->focus(), MacFocus::Value::list);
  QTest::mousePress(&window, Qt::LeftButton, {}, centre(ring).toPoint());
  EXPECT_EQ(layout->focus(), MacFocus::Value::ring);
  EXPECT_FALSE(indicator->isVisible());
  QTest::mouseRelease(&window, Qt::LeftButton, {}, centre(ring).toPoint());
  EXPECT_EQ(taps.taps, 4);
  layout->setPort(nullptr);
}

TEST_P(HomeLayoutView, TheRingAreaStaysInItsBoundsAndTheColumnScrollsOnlyWhenItMustFit) {
  const double max = ui::HomeColumnRules::ringAreaMax(GetParam());
  m->setConnectedAt(m->now().addSecs(-60));
  m->setEntitlement(held());
  m->setConn(Conn::connected());
  load(900, 600);
  for (const int height : {600, 1000, 1400, 300}) {
    resize(900, height);
    QTest::qWait(20);
    const double area = ringArea->height();
    EXPECT_GE(area, 108 + 16) << height;
    EXPECT_LE(area, max + 16) << height;
    EXPECT_EQ(scrolls(), ideal() > height) << height;
    EXPECT_EQ(find("columnScroll")->property("interactive").toBool(), scrolls()) << height;
  }
  resize(900, 1400);
  QTest::qWait(20);
  EXPECT_EQ(ringArea->height(), max + 16);
  EXPECT_FALSE(scrolls());
  resize(900, 300);
  QTest::qWait(20);
  EXPECT_TRUE(scrolls());
  EXPECT_EQ(ringArea->height(), 108 + 16);
}

TEST_P(HomeLayoutView, CompactBannerAndLiveFiguresOnARunningTunnelOnly) {
  m->setEntitlement(held());
  load(900, 800);
  QQuickItem* banner = find("banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->isVisible());
  EXPECT_FALSE(banner->property("compact").toBool());
  const char* live = GetParam() == design::AppStyle::signal ? "stats" : "readouts";
  const auto liveShown = [&] {
    QQuickItem* item = find(live);
    if (item == nullptr) return false;
    return GetParam() == design::AppStyle::signal ? item->isVisible()
                                                  : item->property("active").toBool();
  };
  EXPECT_FALSE(liveShown());

  for (const Conn& conn : {Conn::connected(), Conn::reasserting()}) {
    m->setConn(conn);
    EXPECT_TRUE(banner->property("compact").toBool());
    EXPECT_TRUE(liveShown());
  }
  for (const Conn& conn : {Conn::disconnecting(), Conn::connecting(), Conn::disconnected()}) {
    m->setConn(conn);
    EXPECT_FALSE(banner->property("compact").toBool());
    // The pulse readouts fade out before they go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !liveShown(); }, 2000));
  }
}

// The column's arithmetic: the title strip's 52, the notices, the ring area's least 108 with 8
// above and below, the look's parts (each with its own top padding), and 24 at the bottom.
// The bottom block ends 24 above the window's bottom, and the column scrolls only below that
// sum.
TEST_P(HomeLayoutView, TheColumnCountsEachPartOnceAndEnds24AboveTheBottom) {
  m->setConnectedAt(m->now().addSecs(-60));
  m->setConn(Conn::connected());
  load(900, 1400);
  QTest::qWait(50);
  const bool signal = GetParam() == design::AppStyle::signal;
  QQuickItem* last = find(signal ? "panel" : "bottom");
  QQuickItem* header = find(signal ? "signalHeader" : "pulseHeader");
  QQuickItem* notices = find("notices");
  ASSERT_TRUE(last && header && notices);
  const double parts =
      signal ? 14 + header->height() + 28 + last->height() : header->height() + last->height();
  const double ideal = 52 + notices->height() + 8 + 108 + 8 + parts + 24;
  EXPECT_FALSE(scrolls());
  EXPECT_NEAR(last->mapToItem(home, QPointF(0, last->height())).y(), home->height() - 24, 0.5);

  resize(900, qCeil(ideal));
  QTest::qWait(20);
  EXPECT_FALSE(scrolls()) << ideal;
  EXPECT_NEAR(ringArea->height(), 108 + 16, 1);
  resize(900, qFloor(ideal) - 1);
  QTest::qWait(20);
  EXPECT_TRUE(scrolls()) << ideal;
}

// The live figures leave with their height: after a disconnection the bottom block is as
// tall as before the connection and still ends 24 above the window's bottom.
TEST_P(HomeLayoutView, TheLiveFiguresLeaveNoGapAfterDisconnecting) {
  m->setConnectedAt(m->now().addSecs(-60));
  load(900, 1000);
  const bool signal = GetParam() == design::AppStyle::signal;
  QQuickItem* last = find(signal ? "panel" : "bottom");
  ASSERT_NE(last, nullptr);
  const double before = last->height();
  m->setConn(Conn::connected());
  EXPECT_TRUE(QTest::qWaitFor([&] { return last->height() > before; }, 2000));
  QQuickItem* readouts = signal ? nullptr : find("readouts");
  if (!signal) {
    ASSERT_NE(readouts, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          auto* figures = readouts->property("item").value<QQuickItem*>();
          return figures && figures->opacity() == 1;
        },
        2000));
  }

  m->setConn(Conn::disconnected());
  if (!signal) {
    // The readouts fade out where they are, then go.
    EXPECT_TRUE(readouts->isVisible());
    EXPECT_GT(last->height(), before);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return last->height() == before; }, 2000))
      << last->height() << " " << before;
  QTest::qWait(20);
  EXPECT_NEAR(last->mapToItem(home, QPointF(0, last->height())).y(), home->height() - 24, 0.5);
}

// Each look's parts exist only in that look: the other look's are not built, and their
// clocks (the signal traces move while connected) do not tick unseen.
TEST_P(HomeLayoutView, OnlyTheLooksOwnPartsExist) {
  load(900, 800);
  m->setConn(Conn::connected());
  const bool signal = GetParam() == design::AppStyle::signal;
  int traces = 0;
  for (QQuickItem* item : root->findChildren<QQuickItem*>())
    traces += QString::fromLatin1(item->metaObject()->className()).startsWith(u"SignalTrace_");
  EXPECT_EQ(traces, signal ? 2 : 0);
  EXPECT_EQ(find("panel") != nullptr, signal);
  EXPECT_EQ(find("header") != nullptr, !signal);
  EXPECT_EQ(find("locationCapsule") != nullptr, !signal);
  if (signal) {
    QQuickItem* lower = find("lowerTrace");
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(lower->property("moving").toBool()) << "it moves while connected";
    EXPECT_GT(lower->height(), 28);
  }
}

TEST_P(HomeLayoutView, TheSidebarOpensAt284AndTheToggleHidesAndShowsIt) {
  load(900, 700);
  QQuickItem* column = find("sidebarColumn");
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->width(), 284);
  // Dragging the divider stops at both bounds.
  QQuickItem* handle = find("resizeHandle");
  const QPoint start = centre(handle).toPoint();
  QTest::mousePress(&window, Qt::LeftButton, {}, start);
  QTest::mouseMove(&window, start + QPoint(400, 0));
  EXPECT_EQ(QQmlProperty::read(find("sidebarColumn"), u"width"_s).toDouble(), 360);
  QTest::mouseMove(&window, start + QPoint(-400, 0));
  EXPECT_EQ(column->width(), 240);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, start + QPoint(-400, 0));

  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier);
  EXPECT_FALSE(layout->sidebarShown());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !column->isVisible(); }));
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier);
  EXPECT_TRUE(layout->sidebarShown());
  EXPECT_TRUE(QTest::qWaitFor([&] { return column->width() == 240; }));
}

QObject* accessibleOf(QQuickItem* item) {
  for (QObject* child : item->children())
    if (child->inherits("QQuickAccessibleAttached")) return child;
  return nullptr;
}

// The pulse header is read as one heading, the headline then the sub-line, and a new
// headline cross-fades with the old one.
TEST_P(HomeLayoutView, ThePulseHeaderIsOneHeadingAndItsHeadlineCrossFades) {
  if (GetParam() == design::AppStyle::signal) GTEST_SKIP() << "the pulse look's header";
  load(900, 800);
  QQuickItem* header = find("header");
  QQuickItem* headline = find("headline");
  QQuickItem* sub = find("sub");
  ASSERT_TRUE(header && headline && sub);
  const auto expected = [&] {
    const QString text = headline->property("text").toString();
    return sub->isVisible() ? text + u", "_s + sub->property("text").toString() : text;
  };
  ASSERT_TRUE(sub->isVisible()) << "disconnected: a line under the headline";
  QObject* a = accessibleOf(header);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->property("role").toInt(), int(QAccessible::Heading));
  EXPECT_EQ(a->property("name").toString(), expected());
  for (QQuickItem* part : {headline, sub}) {
    QObject* pa = accessibleOf(part);
    EXPECT_TRUE(pa && pa->property("ignored").toBool()) << part->objectName().toStdString();
  }

  const QString old = headline->property("text").toString();
  m->setConn(Conn::connecting());
  ASSERT_NE(headline->property("text").toString(), old);
  QQuickItem* leaving = find("leavingHeadline");
  ASSERT_NE(leaving, nullptr);
  EXPECT_EQ(leaving->property("text").toString(), old);
  EXPECT_GT(leaving->opacity(), 0.5) << "the old headline fades out";
  EXPECT_LT(headline->opacity(), 0.5) << "the new one fades in";
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return headline->opacity() == 1 && leaving->opacity() == 0; }, 2000));
  EXPECT_EQ(a->property("name").toString(), expected());
}

INSTANTIATE_TEST_SUITE_P(Looks, HomeLayoutView,
                         ::testing::Values(design::AppStyle::pulse, design::AppStyle::signal),
                         [](const ::testing::TestParamInfo<design::AppStyle>& p) {
                           return p.param == design::AppStyle::signal ? "signal" : "pulse";
                         });

}  // namespace
