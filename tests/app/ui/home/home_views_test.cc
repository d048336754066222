// The home screen's pieces as drawn: the timer keeps one width while its digits change in
// Persian and uses the value itself in Arabic, service text in the banner stays plain
// text, the banner's buttons run their actions and follow the compact choice, and the
// caption's cancel pill, hosted as the home column hosts it, ends the model's attempt; the
// details sheet's blocks, copy by button and by held press, and its live tile's arrangement.
#include <string_view>

#include <gtest/gtest.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/model/fakes.h"
#include "app/ui/home/details_fake.h"
#include "app/ui/view_setup.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "ui/home/details_sheet.h"
#include "ui/home/home_pieces.h"
#include "ui/status/home_banner.h"

namespace {

using namespace Qt::StringLiterals;

// value is exposed as an alias because the test drives its text and reads its width from C++.
const char* const kTimer = R"(import QtQuick
import Tolvo.Ui
Window {
  width: 300; height: 100; visible: true
  property alias value: value
  Localized { anchors.fill: parent; HomeTimerValue { id: value; text: "" } }
})";

// source is none, so the test supplies the problem itself through setProblem().
const char* const kBanner = R"(import QtQuick
import Tolvo.Ui
import Tolvo.Home
Window {
  width: 380; height: 400; visible: true
  property alias banner: banner
  property alias card: card
  HomeNoticeCard { id: card; source: HomeNoticeCard.none }
  HomeProblemBanner { id: banner; width: 380; notice: card }
})";

// The caption reports the tap through its cancel signal; the handler here is what calls
// disconnect(), so the test covers the wiring along with the pill.
const char* const kCaption = R"(import QtQuick
import Tolvo.Ui
import Tolvo.Model
Window {
  width: 320; height: 160; visible: true
  property alias caption: caption
  Localized {
    anchors.fill: parent
    HomeCaption {
      id: caption; width: 320; conn: AppModel.conn; model: AppModel
      onCancel: AppModel.disconnect()
    }
  }
})";

// The caption over a model of its own (the QML singleton serves one engine only).
const char* const kTimerCaption = R"(import QtQuick
import Tolvo.Ui
Window {
  id: win
  width: 320; height: 160; visible: true
  property var conn
  property var appModel
  property alias caption: caption
  Localized {
    anchors.fill: parent
    HomeCaption { id: caption; width: 320; conn: win.conn; model: win.appModel }
  }
})";

// Tests build a small Window from one of the QML strings, reach items through its aliases and
// compare what is drawn. Language, type size and style live in shared objects, so a value left
// behind would reach the next test: TearDown() resets the first two, and the timer test puts the
// style back itself.
class HomeViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::registerViewTypes();
    ui::registerHome();
  }
  void TearDown() override {
    core::L10n::shared().setLang(u"en"_s);
    // std::nullopt drops the override, so the system's own size counts again.
    design::SystemTraits::shared().overrideTypeSize(std::nullopt);
  }
  QTemporaryDir dir;
};

// U+06F0 is the Persian zero and the other digits follow in order: '8' becomes U+06F8. Anything
// else, the colons here, passes through.
QString persian(const QString& digits) {
  QString out;
  for (const QChar c : digits) out += c.isDigit() ? QChar(0x06F0 + c.digitValue()) : c;
  return out;
}

TEST_F(HomeViews, TheTimerKeepsOneWidthWhileItsPersianDigitsChange) {
  core::L10n::shared().setLang(u"fa"_s);
  harness::QmlView view(ui::testing::writeQml(dir, kTimer));
  ASSERT_NE(view.root(), nullptr);
  auto* value = view.root()->property("value").value<QQuickItem*>();
  ASSERT_NE(value, nullptr);
  // Returns the width of the whole timer, not of the digits drawn in it; shown below is the inner
  // item that carries those.
  auto widthOf = [&](const QString& text) {
    value->setProperty("text", text);
    // The rows lay out when the window next draws.
    EXPECT_TRUE(view.waitForFrame());
    return value->implicitWidth();
  };
  const double ones = widthOf(persian(u"11:11:11"_s));
  // Equal widths of zero would pass the checks below without having measured anything.
  ASSERT_GT(ones, 0);
  // Every position, from a one to an eight, one at a time.
  for (const int at : {0, 1, 3, 4, 6, 7}) {
    // Starts again from all ones, so one digit differs at a time; 2 and 5 are left out because
    // they hold the colons.
    QString text = u"11:11:11"_s;
    text[at] = u'8';
    EXPECT_DOUBLE_EQ(widthOf(persian(text)), ones) << text.toStdString();
  }
  auto* shown = value->findChild<QQuickItem*>(u"value"_s);
  ASSERT_NE(shown, nullptr);
  const double onesDrawn = shown->implicitWidth();
  EXPECT_DOUBLE_EQ(widthOf(persian(u"88:88:88"_s)), ones);
  // The digits themselves differ, so it is the stand-in that holds the width.
  EXPECT_NE(shown->implicitWidth(), onesDrawn);
  EXPECT_DOUBLE_EQ(shown->x(), 0) << "the value keeps to the trailing (left) edge";
  // QML warnings that the view collected, such as a binding error, fail the test too.
  EXPECT_TRUE(view.takeWarnings().isEmpty());
}

TEST_F(HomeViews, ServiceTextInTheBannerIsPlainAndTheButtonsRunTheirActions) {
  harness::QmlView view(ui::testing::writeQml(dir, kBanner));
  ASSERT_NE(view.root(), nullptr);
  auto* card = view.root()->property("card").value<ui::HomeNoticeCard*>();
  auto* banner = view.root()->property("banner").value<QQuickItem*>();
  ASSERT_TRUE(card && banner);
  QStringList ran;
  ui::HomeProblem problem;
  // Text that looks like markup: read as rich text it would lose its tags and turn italic.
  problem.title = u"<i>x</i>"_s;
  problem.body = u"<b>body</b>"_s;
  problem.primary = ui::HomeAction{u"Go"_s, [&] { ran << u"primary"_s; }};
  // The third value asks for the fast exit. primary leaves it out, which is why leavesFast() is
  // checked between the two taps.
  problem.close = ui::HomeAction{u"Close"_s, [&] { ran << u"close"_s; }, true};
  card->setProblem(problem);
  ASSERT_TRUE(view.waitForFrame());

  QQuickItem* title = nullptr;
  // More than one item can carry the name title, so the visible one is picked.
  for (auto* item : banner->findChildren<QQuickItem*>(u"title"_s))
    if (item->isVisible()) title = item;
  ASSERT_NE(title, nullptr);
  auto* text = title->findChild<QQuickItem*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->property("text").toString(), u"<i>x</i>"_s);
  EXPECT_EQ(text->property("textFormat").toInt(), 0) << "plain text";

  auto* window = qobject_cast<QQuickWindow*>(view.root());
  // Clicks the centre of the first visible item of that name. With none visible it records a
  // failure and returns, so the test goes on to its other checks.
  auto tap = [&](const QString& name) {
    for (auto* item : banner->findChildren<QQuickItem*>(name)) {
      if (!item->isVisible()) continue;
      const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
      QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
      return;
    }
    ADD_FAILURE() << "no visible " << name.toStdString();
  };
  tap(u"primary"_s);
  EXPECT_FALSE(card->leavesFast());
  tap(u"close"_s);
  EXPECT_EQ(ran, (QStringList{u"primary"_s, u"close"_s}));
  EXPECT_TRUE(card->leavesFast()) << "the close action asked for the fast exit";
  EXPECT_TRUE(view.takeWarnings().isEmpty());
}

TEST_F(HomeViews, TheCaptionsCancelEndsTheModelsAttempt) {
  // The QML singleton is registered once per process: its model lives as long.
  static auto* const bench = new model::testing::ModelBench;
  // release() gives the model up for good: the lambda runs once per process, and the registered
  // singleton must not outlive its object. On a repeated run the same model is used again.
  static auto* const appModel = [] {
    auto* m = bench->make().release();
    model::registerQml(*m);
    return m;
  }();
  appModel->setConn(model::Conn::connecting());
  harness::QmlView view(ui::testing::writeQml(dir, kCaption));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  auto* caption = view.root()->property("caption").value<QQuickItem*>();
  ASSERT_NE(caption, nullptr);
  auto* cancel = caption->findChild<QQuickItem*>(u"cancel"_s);
  ASSERT_TRUE(cancel && cancel->isVisible());
  // Taken before the click and compared by difference, since the count belongs to a model that
  // outlives one run.
  const int attempt = ::model::testing::ledger(*appModel).attempt;
  const QPointF centre = cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2));
  QTest::mouseClick(qobject_cast<QQuickWindow*>(view.root()), Qt::LeftButton, {}, centre.toPoint());
  EXPECT_EQ(appModel->conn(), model::Conn::disconnected());
  EXPECT_EQ(::model::testing::ledger(*appModel).attempt, attempt + 1);
}

// The connection timer is made only while the caption shows it (pulse look, connected or
// reasserting): anywhere else it would tick unseen.
TEST_F(HomeViews, TheTimerExistsOnlyWhileTheCaptionShowsIt) {
  model::testing::ModelBench bench;
  // Declared before the view, so the model is still there while the caption that points at it is
  // destroyed.
  std::unique_ptr<model::AppModel> appModel = bench.make();
  harness::QmlView view(ui::testing::writeQml(dir, kTimerCaption),
                        {{u"conn"_s, QVariant::fromValue(model::Conn::disconnected())},
                         {u"appModel"_s, QVariant::fromValue<QObject*>(appModel.get())}});
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  auto* caption = view.root()->property("caption").value<QQuickItem*>();
  ASSERT_NE(caption, nullptr);
  // Looked up anew at each call: the item comes and goes, so a kept pointer could dangle.
  const auto timer = [&] { return caption->findChild<QQuickItem*>(u"timer"_s); };
  struct Case {
    design::AppStyle look;
    model::Conn conn;
    bool made;
  };
  // The expected presence changes with each of the first four steps, so both the making and the
  // removal of the timer are covered; the last asks for a style without the timer, though
  // connected.
  const Case cases[] = {
      {design::AppStyle::pulse, model::Conn::connected(), true},
      {design::AppStyle::pulse, model::Conn::connecting(), false},
      {design::AppStyle::pulse, model::Conn::reasserting(), true},
      {design::AppStyle::pulse, model::Conn::disconnected(), false},
      {design::AppStyle::signal, model::Conn::connected(), false},
  };
  for (const Case& c : cases) {
    design::Look::shared().setStyle(c.look);
    // The caption takes conn and model as two properties, so both are moved to the same state.
    appModel->setConn(c.conn);
    view.root()->setProperty("conn", QVariant::fromValue(c.conn));
    // Waits up to 2 s, since the timer may appear or go a turn of the event loop later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (timer() != nullptr) == c.made; }, 2000))
        << int(c.look) << ' ' << int(c.conn.kind());
    if (c.made) {
      ASSERT_NE(timer(), nullptr);
      EXPECT_EQ(timer()->property("running").toBool(), c.conn == model::Conn::connected())
          << "a reasserting tunnel freezes it";
    }
  }
  // The style is shared, and TearDown() doesn't reset it.
  design::Look::shared().setStyle(design::AppStyle::pulse);
}

// Items made by a repeater hang only in the visual tree.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
  // Adds matches in depth-first order and looks below item, not at item itself.
  for (QQuickItem* child : item->childItems()) {
    if (child->objectName() == name) out << child;
    collect(child, name, out);
  }
}
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> out;
  collect(root, name, out);
  // value(0) on an empty list gives a null pointer, where at(0) would assert.
  return out.value(0);
}

const char* const kReadouts = R"(import QtQuick
import Tolvo.Ui
Window {
  width: 380; height: 400; visible: true
  property alias card: card
  Localized { anchors.fill: parent; PulseReadouts { id: card; width: 380 } }
})";

TEST_F(HomeViews, TheReadoutsStackInPlaceAtAccessibilitySizes) {
  harness::QmlView view(ui::testing::writeQml(dir, kReadouts));
  ASSERT_NE(view.root(), nullptr);
  auto* card = view.root()->property("card").value<QQuickItem*>();
  ASSERT_NE(card, nullptr);
  auto readouts = [&] {
    QList<QQuickItem*> out;
    // A missing readout goes in as null, which the ASSERT below catches.
    for (int i = 0; i < 3; ++i) out << itemNamed(card, u"readout%1"_s.arg(i));
    return out;
  };
  ASSERT_TRUE(view.waitForFrame());
  const QList<QQuickItem*> before = readouts();
  ASSERT_FALSE(before.contains(nullptr));
  EXPECT_EQ(before[0]->y(), before[1]->y()) << "side by side";
  EXPECT_LT(before[0]->x(), before[1]->x());

  design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
  ASSERT_TRUE(view.waitForFrame());
  EXPECT_EQ(readouts(), before) << "the same readouts, not rebuilt";
  EXPECT_LT(before[0]->y(), before[1]->y()) << "stacked";
  EXPECT_LT(before[1]->y(), before[2]->y());
  EXPECT_EQ(before[0]->x(), before[1]->x());
  EXPECT_TRUE(view.takeWarnings().isEmpty());
}

// 0.001 of 200 is 0.2, far less than the dot; the three segments fit into one row at 400.
const char* const kMeterPieces = R"(import QtQuick
import Tolvo.Ui
Window {
  width: 400; height: 300; visible: true
  property alias bar: bar
  property alias segments: segments
  Localized {
    anchors.fill: parent
    Column {
      PlanMeterBar { id: bar; width: 200; fraction: 0.001 }
      PlanSegments { id: segments; width: 400; segments: ["12 days", "2/5 devices", "Ends 9 Jan 2027"] }
    }
  }
})";

TEST_F(HomeViews, ABarShowsADotAndSegmentsFallBackToAColumn) {
  design::Look::shared().setStyle(design::AppStyle::pulse);
  harness::QmlView view(ui::testing::writeQml(dir, kMeterPieces));
  ASSERT_NE(view.root(), nullptr);
  auto* bar = view.root()->property("bar").value<QQuickItem*>();
  auto* segments = view.root()->property("segments").value<QQuickItem*>();
  ASSERT_TRUE(bar && segments);
  ASSERT_TRUE(view.waitForFrame());
  auto* fill = bar->findChild<QQuickItem*>(u"fill"_s);
  ASSERT_NE(fill, nullptr);
  // 0.2 is raised to 6, the dot's width. Further down, 1.4 is held at the full 200, and -0.2 hides
  // the fill rather than leaving a dot.
  EXPECT_DOUBLE_EQ(fill->width(), 6);
  bar->setProperty("fraction", 1.4);
  EXPECT_DOUBLE_EQ(fill->width(), 200);
  bar->setProperty("fraction", -0.2);
  EXPECT_FALSE(fill->isVisible()) << "the bare track";

  auto visibleSeparators = [&] {
    int n = 0;
    QList<QQuickItem*> separators;
    collect(segments, u"separator"_s, separators);
    for (auto* s : separators) n += s->isVisible();
    return n;
  };
  EXPECT_TRUE(segments->property("row").toBool());
  // Three segments have two separators between them in a row and none in a column.
  EXPECT_EQ(visibleSeparators(), 2);
  const double rowWidth = segments->implicitWidth();
  // One less than the row needs is enough to turn it into a column.
  segments->setWidth(rowWidth - 1);
  ASSERT_TRUE(view.waitForFrame());
  EXPECT_FALSE(segments->property("row").toBool()) << "the row is wider than offered";
  EXPECT_EQ(visibleSeparators(), 0);
  EXPECT_GT(segments->implicitHeight(), 2 * bar->height());
  EXPECT_TRUE(view.takeWarnings().isEmpty());
}

TEST_F(HomeViews, SegmentsInARowStartAtTheLeadingEdgeOfAWiderHost) {
  design::Look::shared().setStyle(design::AppStyle::pulse);
  for (const char* lang : {"en", "ar"}) {
    core::L10n::shared().setLang(QString::fromLatin1(lang));
    harness::QmlView view(ui::testing::writeQml(dir, kMeterPieces));
    ASSERT_NE(view.root(), nullptr);
    auto* segments = view.root()->property("segments").value<QQuickItem*>();
    ASSERT_TRUE(segments);
    ASSERT_TRUE(view.waitForFrame());
    auto* row = segments->findChild<QQuickItem*>(u"row"_s);
    ASSERT_TRUE(row && row->isVisible()) << lang;
    // In a host just as wide as the row both edges would coincide, and the checks below would
    // prove nothing.
    ASSERT_LT(row->width(), segments->width()) << lang;
    // Arabic runs right to left, so the leading edge is the right one: x plus width has to reach
    // the host's 400.
    if (std::string_view(lang) == "ar")
      EXPECT_DOUBLE_EQ(row->x() + row->width(), segments->width()) << "at the right edge";
    else
      EXPECT_DOUBLE_EQ(row->x(), 0);
    EXPECT_TRUE(view.takeWarnings().isEmpty());
  }
}

// ---- The connection details sheet ----

const char* const kDetails = R"(import QtQuick
import Tolvo.Ui
Window {
  width: 480; height: 640; visible: true
  property alias sheet: sheet
  Localized { anchors.fill: parent; DetailsSheet { id: sheet; anchors.fill: parent } }
})";

class DetailsView : public HomeViews {
 protected:
  // Loads the sheet over the fake model.
  void load() {
    // A test that needs a connection fills model first; load() then hands it to the sheet's state
    // through setPort(), with a pasteboard whose copies can be read back from clipboard.held.
    view = std::make_unique<harness::QmlView>(ui::testing::writeQml(dir, kDetails));
    ASSERT_NE(view->root(), nullptr);
    window = qobject_cast<QQuickWindow*>(view->root());
    sheet = view->root()->property("sheet").value<QQuickItem*>();
    ASSERT_TRUE(window && sheet);
    auto* state = sheet->findChild<ui::DetailsSheetState*>();
    ASSERT_NE(state, nullptr);
    state->setPasteboard(&pasteboard);
    state->setPort(&model);
    ASSERT_TRUE(view->waitForFrame());
  }
  [[nodiscard]] QQuickItem* find(const QString& name) const { return itemNamed(sheet, name); }
  [[nodiscard]] QPoint centre(const QString& name) const {
    // A missing item is recorded as a failure and gives (0, 0), so a click still has a point to go
    // to.
    QQuickItem* item = find(name);
    EXPECT_NE(item, nullptr) << name.toStdString();
    if (!item) return {};
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }

  ui::testing::FakeDetails model;
  ui::testing::HeldText clipboard;
  // Built over clipboard, so it has to be declared after it; both, like model, precede view and
  // therefore outlive it.
  core::UIPasteboard pasteboard{clipboard};
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow* window = nullptr;
  QQuickItem* sheet = nullptr;
};

TEST_F(DetailsView, DisconnectedShowsTheTitleWithoutTileOrTunnelAndStillDisconnects) {
  load();
  EXPECT_FALSE(find(u"liveTile"_s)->isVisible());
  EXPECT_FALSE(find(u"tunnel"_s)->isVisible());
  EXPECT_FALSE(find(u"flag"_s)->isVisible());
  EXPECT_EQ(find(u"heading"_s)->property("text").toString(), core::L(u"details.title"_s));
  EXPECT_TRUE(find(u"totalRow"_s)->isVisible());

  QTest::mouseClick(window, Qt::LeftButton, {}, centre(u"disconnectButton"_s));
  // The order counts: the sheet is closed first, then the tunnel is ended.
  EXPECT_EQ(model.calls, (QStringList{u"closeSheet"_s, u"disconnect"_s}));
  EXPECT_TRUE(view->takeWarnings().isEmpty());
}

TEST_F(DetailsView, TheCopyButtonAndAHeldPressCopyTheBareAddress) {
  model.result_ = ui::testing::frankfurt();
  model.upProtocol_ = u"wireguard"_s;
  load();
  ASSERT_TRUE(find(u"tunnel"_s)->isVisible());
  ASSERT_TRUE(find(u"liveTile"_s)->isVisible());

  QTest::mouseClick(window, Qt::LeftButton, {}, centre(u"copyButton"_s));
  // The address with its /32, without its label or other text.
  EXPECT_EQ(clipboard.held, u"10.64.12.7/32"_s);
  EXPECT_EQ(model.toast, core::L(u"common.copied"_s));

  const QPoint at = centre(u"address"_s);
  auto copied = [&] { return clipboard.held.has_value(); };
  // Too short.
  clipboard.held.reset();
  // The reset above removes what the copy button wrote, so has_value() speaks for the presses
  // alone.
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  QTest::qWait(400);
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  // 0.4 s held and 0.2 s after make 0.6 s, past the 0.5 s limit, so a press timer that went on
  // after the release would show.
  QTest::qWait(200);
  EXPECT_FALSE(copied()) << "0.4 s";
  // Moved too far.
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  // 11 is one more than the 10 allowed; the 650 ms that follow would be long enough for a still
  // press.
  QTest::mouseMove(window, at + QPoint(11, 0));
  QTest::qWait(650);
  EXPECT_FALSE(copied()) << "moved 11";
  QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(11, 0));
  // Held long enough, within the slop: copied while still held.
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  // The distance counts in a straight line: 6 and 8 make the square root of 100, exactly 10, which
  // is still within the slop.
  QTest::mouseMove(window, at + QPoint(6, 8));
  EXPECT_TRUE(QTest::qWaitFor(copied, 1000)) << "0.5 s, moved 10";
  QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(6, 8));
  EXPECT_EQ(clipboard.held, u"10.64.12.7/32"_s);
  EXPECT_TRUE(view->takeWarnings().isEmpty());
}

TEST_F(DetailsView, TheLiveTileStacksInPlaceAtAccessibilitySizes) {
  model.result_ = ui::testing::frankfurt(u"normal"_s, false);
  load();
  EXPECT_FALSE(find(u"tunnel"_s)->isVisible()) << "no WireGuard part";
  QQuickItem* down = find(u"downCell"_s);
  QQuickItem* up = find(u"upCell"_s);
  QQuickItem* time = find(u"durationCell"_s);
  ASSERT_TRUE(down && up && time);
  EXPECT_EQ(down->y(), up->y()) << "side by side";
  EXPECT_LT(down->x(), up->x());
  // A width split three ways need not give whole pixels, hence the tolerance of 1.
  EXPECT_NEAR(down->width(), up->width(), 1) << "equal shares";
  EXPECT_NEAR(up->width(), time->width(), 1);
  EXPECT_TRUE(find(u"divider"_s)->isVisible());

  // Changed on a live sheet, and the pointers taken above stay in use: the cells must move without
  // being rebuilt.
  design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
  ASSERT_TRUE(view->waitForFrame());
  EXPECT_EQ(find(u"downCell"_s), down) << "the same cells, not rebuilt";
  EXPECT_LT(down->y(), up->y()) << "stacked";
  EXPECT_LT(up->y(), time->y());
  EXPECT_EQ(down->x(), up->x());
  EXPECT_FALSE(find(u"divider"_s)->isVisible());
  EXPECT_TRUE(view->takeWarnings().isEmpty());
}

}  // namespace
