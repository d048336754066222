// The home column's location button and statistics block as drawn over the application
// model: the button's tap and its waiting while disconnecting, the subtitle only when
// there is one; the session clock at zero without a start, standing still while the
// tunnel reasserts or the motion is paused, and the session data as one sum.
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

// Q_IMPORT_QML_PLUGIN makes this executable refer to the statically linked plugin, so the linker
// keeps it and the imports that load() writes can resolve.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::testing::ModelBench;

// Items a Repeater made are found through the visual tree, not the object tree.
QQuickItem* findItem(QQuickItem* under, const QString& name) {
  if (!under) return nullptr;
  if (under->objectName() == name) return under;
  // Depth first, in childItems() order: where two items share a name, the first one met wins.
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

class HomeColumnView : public ::testing::Test {
 protected:
  void SetUp() override { ui::testing::registerWindowTypes(*m); }
  void TearDown() override {
    // Takes the root out of the window's visual tree before the view goes; window itself lives on
    // until the fixture is destroyed.
    if (root) root->setParentItem(nullptr);
    view.reset();
  }

  // Puts the three imports ahead of body, writes the result to the temporary directory and loads
  // it from there. An ASSERT in here ends load() but not the test that called it.
  void load(const QString& body) {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    const QString text = u"import QtQuick\nimport Tolvo.Design\nimport Tolvo.Ui\n"_s + body;
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    // The root has to be an Item: for a Window the cast gives null, and the fixture's own window
    // is the one that hosts it.
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    window.resize(600, 400);
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const { return findItem(root, name); }

  ModelBench bench;
  // Made from bench and declared after it. Members go in reverse order, so view and window are
  // destroyed before the model they are drawn over, and the model before bench.
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  QQuickItem* root = nullptr;
};

TEST_F(HomeColumnView, TheLocationButtonOpensThePickerAndWaitsOnlyWhileDisconnecting) {
  load(u"MacLocationButton { objectName: \"button\"; width: 500; stretch: true }"_s);
  QQuickItem* button = item(u"button"_s);
  EXPECT_EQ(button->height(), 52);
  // Nothing known: the fastest label alone, no subtitle and no gap for one.
  auto* subtitle = item(u"subtitle"_s);
  ASSERT_NE(subtitle, nullptr);
  EXPECT_FALSE(subtitle->isVisible());

  // (250, 26) is the centre of a button 500 wide and 52 high.
  QTest::mouseClick(&window, Qt::LeftButton, {}, button->mapToScene({250, 26}).toPoint());
  EXPECT_TRUE(m->showPicker());

  // Closed again by hand, so that an open picker after the second tap could come only from that
  // tap.
  m->setShowPicker(false);
  m->setConn(Conn::disconnecting());
  EXPECT_FALSE(button->isEnabled());
  QTest::mouseClick(&window, Qt::LeftButton, {}, button->mapToScene({250, 26}).toPoint());
  EXPECT_FALSE(m->showPicker());
  m->setConn(Conn::error(u"PLAN_EXPIRED"_s));
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(HomeColumnView, TheCapsuleIsFortyHigh) {
  load(u"MacLocationButton { objectName: \"button\"; stretch: false }"_s);
  EXPECT_EQ(item(u"button"_s)->height(), 40);
}

class SignalStats : public HomeColumnView {
 protected:
  void SetUp() override {
    HomeColumnView::SetUp();
    // Set before load(), so the block is created already connected; the clock tests count on that
    // state.
    m->setConn(Conn::connected());
    // The tests reach the pause through the root's own paused property, which is bound to
    // Environment.motionPaused for the block inside.
    load(
        uR"(Item {
  property bool paused: false
  width: 560; height: 200
  Environment.motionPaused: paused
  MacSignalStats { objectName: "stats"; width: parent.width }
})"_s);
    stats = item(u"stats"_s);
    ASSERT_NE(stats, nullptr);
    clock = stats->property("clock").value<QObject*>();
    ASSERT_NE(clock, nullptr);
  }
  [[nodiscard]] bool running() const { return clock->property("running").toBool(); }
  // A readout that isn't found reads as an empty string, so the comparison fails rather than a
  // null pointer being followed.
  [[nodiscard]] QString value(const QString& readout) const {
    auto* r = item(readout);
    return r ? r->property("value").toString() : QString();
  }

  QQuickItem* stats = nullptr;
  QObject* clock = nullptr;
};

TEST_F(SignalStats, TheClockFromTheConnectionsStart) {
  EXPECT_EQ(value(u"clock"_s), core::L->duration(0)) << "no start: zero";
  // The elapsed time would be -90 s here; it is held at zero rather than shown as negative.
  m->setConnectedAt(bench.now.addSecs(90));
  EXPECT_EQ(value(u"clock"_s), core::L->duration(0)) << "a start ahead: zero";
  m->setConnectedAt(bench.now.addSecs(-75));
  EXPECT_EQ(value(u"clock"_s), core::L->duration(75));
  EXPECT_TRUE(running());
}

TEST_F(SignalStats, TheClockStandsStillWhileReassertingWithoutATryOrWhilePaused) {
  m->setConnectedAt(bench.now.addSecs(-10));
  m->setConn(Conn::reasserting());
  EXPECT_FALSE(running()) << "the tunnel itself reasserts";
  m->setTrying(true);
  EXPECT_TRUE(running()) << "a normal-server try keeps the clock going";
  m->setTrying(false);
  EXPECT_FALSE(running());
  m->setConn(Conn::connected());
  EXPECT_TRUE(running()) << "resumes";

  root->setProperty("paused", true);
  EXPECT_FALSE(running()) << "no window of the application is visible";
  root->setProperty("paused", false);
  EXPECT_TRUE(running());
}

TEST_F(SignalStats, TheReadoutsAndTheDetailsButton) {
  // 1,500,000 up and 2,250,000 down make the 3,750,000 expected in readout1. The two rates differ,
  // so a swapped pair would show.
  m->setUp(1'500'000);
  m->setDown(2'250'000);
  m->setDownRate(125'000);
  m->setUpRate(12'500);
  EXPECT_EQ(value(u"readout1"_s), core::L->bytes(3'750'000, false)) << "the sum, formatted once";
  EXPECT_EQ(value(u"readout2"_s), core::L->speed(125'000));
  EXPECT_EQ(value(u"readout3"_s), core::L->speed(12'500));

  auto* details = item(u"details"_s);
  ASSERT_NE(details, nullptr);
  EXPECT_GE(details->height(), 36);
  QTest::mouseClick(&window, Qt::LeftButton, {},
                    details->mapToScene({details->width() / 2, details->height() / 2}).toPoint());
  EXPECT_EQ(m->sheet(), model::SheetKind::details);
}

}  // namespace
