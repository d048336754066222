// The home layout's decisions without a window: the sidebar toggle, the picker request,
// the refresh runs, the ring's keyboard indicator, the spoken status and the column's
// fixed rules.
#include "ui/window/home_layout.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include "core/compat.h"

namespace ui {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using model::Conn;

class FakeLayoutModel final : public model::HomeLayoutModel {
 public:
  Conn connValue = Conn::disconnected();
  bool picker = false;
  // "load", "loaded", "probe", "tapRing", "picker false", in order.
  QStringList calls;

  [[nodiscard]] const Conn& conn() const override { return connValue; }
  [[nodiscard]] bool showPicker() const override { return picker; }
  void setShowPicker(bool value) override {
    picker = value;
    calls << (value ? u"picker true"_s : u"picker false"_s);
  }
  // Takes a turn of the event loop, so that a newer run can start meanwhile.
  QCoro::Task<> loadLocations(bool force) override {
    calls << (force ? u"load forced"_s : u"load"_s);
    co_await QCoro::sleepFor(5ms);
    calls << u"loaded"_s;
  }
  QCoro::Task<> probeLatency() override {
    calls << u"probe"_s;
    co_return;
  }
  void tapRing() override { calls << u"tapRing"_s; }
};

struct RecordingAnnouncer final : core::Announcer {
  void announce(const QString& text, int priority) override {
    posted.push_back({text, priority, nullptr});
  }
  void announceOn(QObject* element, const QString& text, int priority) override {
    posted.push_back({text, priority, element});
  }
  struct Post {
    QString text;
    int priority;
    QObject* element;
  };
  std::vector<Post> posted;
};

class HomeLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layout.setPort(&fake);
    layout.setMouseButtons([this] { return mouseDown; });
  }
  // A run still waiting would outlive the test.
  void TearDown() override { settle(); }

  // Lets every pending run finish.
  void settle() { QTest::qWait(40); }

  FakeLayoutModel fake;
  bool mouseDown = false;
  HomeLayout layout;
};

TEST_F(HomeLayoutTest, TheToggleHidesThenShowsTheSidebarDecidingFromItsCurrentState) {
  ASSERT_TRUE(layout.sidebarShown());
  QSignalSpy spy(&layout, &HomeLayout::sidebarShownChanged);
  layout.toggleSidebar();
  EXPECT_FALSE(layout.sidebarShown());
  layout.toggleSidebar();
  EXPECT_TRUE(layout.sidebarShown());
  // The split view collapsing the sidebar itself: the toggle brings it back.
  layout.setSidebarShown(false);
  layout.toggleSidebar();
  EXPECT_TRUE(layout.sidebarShown());
  EXPECT_EQ(spy.size(), 4);

  EXPECT_GT(layout.sidebarDuration(), 10);
  layout.setReduceMotion(true);
  EXPECT_EQ(layout.sidebarDuration(), 10);
}

TEST_F(HomeLayoutTest, APickerRequestPendingAtShowIsServedOnceAndFocusesTheSearchLater) {
  fake.picker = true;
  fake.connValue = Conn::connected();  // no refresh calls to mix in
  layout.setSidebarShown(false);
  QSignalSpy search(&layout, &HomeLayout::searchFocusRequested);
  layout.show();
  EXPECT_FALSE(fake.picker);
  EXPECT_TRUE(layout.sidebarShown());
  // Not during the update that showed the sidebar: its field is not there yet.
  EXPECT_EQ(search.size(), 0);
  ASSERT_TRUE(search.wait(1000));
  EXPECT_EQ(search.size(), 1);

  // A change to false does nothing; a new request is served again.
  layout.showPickerChanged();
  settle();
  EXPECT_EQ(search.size(), 1);
  layout.setSidebarShown(false);
  fake.picker = true;
  layout.showPickerChanged();
  EXPECT_TRUE(layout.sidebarShown());
  EXPECT_FALSE(fake.picker);
  ASSERT_TRUE(search.wait(1000));
  EXPECT_EQ(fake.calls.count(u"picker false"_s), 2);
}

TEST_F(HomeLayoutTest, APickerRequestBeforeTheLayoutShowsWaitsForIt) {
  fake.picker = true;
  fake.connValue = Conn::connected();
  layout.showPickerChanged();
  EXPECT_TRUE(fake.picker);
  layout.show();
  EXPECT_FALSE(fake.picker);
}

TEST_F(HomeLayoutTest, RefreshRunsFollowTheDisconnectedFlagOnly) {
  layout.show();
  settle();
  EXPECT_EQ(fake.calls, (QStringList{u"load"_s, u"loaded"_s, u"probe"_s}));

  fake.calls.clear();
  fake.connValue = Conn::connecting();
  layout.connChanged();
  settle();
  EXPECT_EQ(fake.calls, (QStringList{u"load"_s, u"loaded"_s, u"probe"_s}));

  // Connecting to connected, and on to an error: the flag stays false.
  fake.calls.clear();
  fake.connValue = Conn::connected();
  layout.connChanged();
  fake.connValue = Conn::error(u"x"_s);
  layout.connChanged();
  settle();
  EXPECT_TRUE(fake.calls.isEmpty()) << fake.calls.join(u',').toStdString();

  fake.connValue = Conn::disconnected();
  layout.connChanged();
  settle();
  EXPECT_EQ(fake.calls, (QStringList{u"load"_s, u"loaded"_s, u"probe"_s}));
}

TEST_F(HomeLayoutTest, NoRefreshBeforeTheLayoutShows) {
  fake.connValue = Conn::connecting();
  layout.connChanged();
  settle();
  EXPECT_TRUE(fake.calls.isEmpty());
}

TEST_F(HomeLayoutTest, ASupersededRunMakesNoFurtherCall) {
  layout.show();
  fake.connValue = Conn::connecting();
  layout.connChanged();  // while the first run still loads
  settle();
  // Both loads end; only the newer run goes on to probe.
  EXPECT_EQ(fake.calls, (QStringList{u"load"_s, u"load"_s, u"loaded"_s, u"loaded"_s, u"probe"_s}));
}

TEST_F(HomeLayoutTest, ALeftLayoutStopsItsRun) {
  auto gone = std::make_unique<HomeLayout>();
  gone->setPort(&fake);
  gone->show();
  gone.reset();
  settle();
  EXPECT_EQ(fake.calls, (QStringList{u"load"_s, u"loaded"_s}));
}

TEST_F(HomeLayoutTest, TheIndicatorShowsOnlyForAKeyboardFocusOnTheRing) {
  QSignalSpy tabbed(&layout, &HomeLayout::tabbedChanged);
  layout.setFocus(MacFocus::Value::ring);
  EXPECT_TRUE(layout.tabbed());

  // Space and Return work the ring and keep the indicator; other keys pass on.
  EXPECT_TRUE(layout.ringKey(Qt::Key_Space));
  EXPECT_TRUE(layout.ringKey(Qt::Key_Return));
  EXPECT_TRUE(layout.ringKey(Qt::Key_Enter));
  EXPECT_FALSE(layout.ringKey(Qt::Key_A));
  EXPECT_TRUE(layout.tabbed());
  EXPECT_EQ(fake.calls.count(u"tapRing"_s), 3);

  // A click on the ring clears it and still taps.
  layout.ringAction();
  EXPECT_FALSE(layout.tabbed());
  EXPECT_EQ(fake.calls.count(u"tapRing"_s), 4);

  // The focus leaving and coming back by keyboard shows it again; leaving clears it.
  layout.setFocus(MacFocus::Value::list);
  layout.setFocus(MacFocus::Value::ring);
  EXPECT_TRUE(layout.tabbed());
  layout.setFocus(MacFocus::Value::none);
  EXPECT_FALSE(layout.tabbed());

  // A focus that comes with a mouse button down is a click's.
  mouseDown = true;
  layout.setFocus(MacFocus::Value::ring);
  EXPECT_FALSE(layout.tabbed());
  EXPECT_EQ(tabbed.size(), 4);
}

class HomeLayoutAnnouncementTest : public HomeLayoutTest {
 protected:
  void SetUp() override {
    HomeLayoutTest::SetUp();
    fake.connValue = Conn::connected();
    core::UIAccessibility::install(announcer);
  }
  void TearDown() override {
    core::UIAccessibility::install(nullptr);
    HomeLayoutTest::TearDown();
  }

  std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
};

TEST_F(HomeLayoutAnnouncementTest, OnlyChangesAfterTheFirstTextAreSpoken) {
  QObject window;
  layout.setWindow(&window);
  layout.setAnnouncement(u"Not connected"_s);
  layout.show();
  layout.setAnnouncement(u"Not connected"_s);
  EXPECT_TRUE(announcer->posted.empty());

  layout.setAnnouncement(u"Connecting"_s);
  layout.setAnnouncement(u"Connecting"_s);
  layout.setAnnouncement(u""_s);
  ASSERT_EQ(announcer->posted.size(), 2u);
  EXPECT_EQ(announcer->posted[0].text, u"Connecting"_s);
  EXPECT_EQ(announcer->posted[0].priority, 90);
  EXPECT_EQ(announcer->posted[0].element, &window);
  EXPECT_EQ(announcer->posted[1].text, u""_s);
}

TEST_F(HomeLayoutAnnouncementTest, TheFirstTextAfterShowIsNotSpokenAndNoWindowMeansTheApplication) {
  layout.show();
  layout.setAnnouncement(u"Connected"_s);
  EXPECT_TRUE(announcer->posted.empty());
  layout.setAnnouncement(u"Connected, Plan ended"_s);
  ASSERT_EQ(announcer->posted.size(), 1u);
  EXPECT_EQ(announcer->posted[0].element, QCoreApplication::instance());
}

TEST(HomeColumnRules, RingAreaAndLiveFigures) {
  using R = HomeColumnRules;
  using design::AppStyle;
  struct Case {
    double offered;
    AppStyle look;
    double height;
  };
  for (const Case& c : {Case{40, AppStyle::pulse, 108}, Case{200, AppStyle::pulse, 200},
                        Case{900, AppStyle::pulse, 300}, Case{40, AppStyle::signal, 108},
                        Case{900, AppStyle::signal, 208}})
    EXPECT_EQ(R::ringAreaHeight(c.offered, c.look), c.height) << c.offered;

  struct Live {
    Conn conn;
    bool live;
  };
  for (const Live& c : {Live{Conn::connected(), true}, Live{Conn::reasserting(), true},
                        Live{Conn::connecting(), false}, Live{Conn::disconnecting(), false},
                        Live{Conn::disconnected(), false}, Live{Conn::error(u""_s), false}}) {
    EXPECT_EQ(R::showsLiveFigures(c.conn), c.live) << int(c.conn.kind());
    EXPECT_EQ(R::compactBanner(true, c.conn), c.live) << int(c.conn.kind());
    EXPECT_FALSE(R::compactBanner(false, c.conn));
  }
  EXPECT_TRUE(R::scrolls(601, 600));
  EXPECT_FALSE(R::scrolls(600, 600));
}

}  // namespace
}  // namespace ui
