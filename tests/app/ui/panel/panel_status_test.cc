// The menu-bar panel's status block and problem banner without a window: when the readouts
// show, how often they tick and what they say; the banner's colours, corners and stacking;
// which notice the panel shows and that its buttons act through the panel's `run`.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/model/fakes.h"
#include "app/ui/panel/panel_host_fake.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/panel/panel_controller.h"
#include "ui/panel/panel_problem.h"
#include "ui/panel/panel_status.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using design::AppStyle;
using design::BannerKind;
using model::Conn;
using model::ServerNotice;
using model::testing::ModelBench;

TEST(PanelReadoutsRules, ShownOnlyWhileTheTunnelIsUpTickingByActivity) {
  const struct {
    Conn conn;
    bool shown;
  } cases[] = {
      {Conn::connected(), true},     {Conn::reasserting(), true},
      {Conn::connecting(), false},   {Conn::disconnecting(), false},
      {Conn::disconnected(), false}, {Conn::error(u"PROVISION_TIMEOUT"_s), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.conn.kind()));
    EXPECT_EQ(PanelReadouts::showsFor(c.conn), c.shown);
  }
  EXPECT_EQ(PanelReadouts::intervalFor(true), 1000);
  // One line while it fits, else the duration over the rates.
  EXPECT_EQ(PanelReadouts::firstLine(268, 268), 3);
  EXPECT_EQ(PanelReadouts::firstLine(200, 268), 3);
  EXPECT_EQ(PanelReadouts::firstLine(268.5, 268), 1);
  EXPECT_EQ(PanelReadouts::intervalFor(false), 3'600'000);
}

TEST(PanelReadoutsRules, DurationIsWholeSecondsAndNeverNegative) {
  const QDateTime tick(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  const struct {
    const char* name;
    std::optional<QDateTime> connectedAt;
    qint64 seconds;
  } cases[] = {
      {"no start time", std::nullopt, 0},
      {"an invalid start time", QDateTime(), 0},
      {"just now", tick, 0},
      {"under a second", tick.addMSecs(-999), 0},
      {"truncated, not rounded", tick.addMSecs(-1999), 1},
      {"an hour and more", tick.addSecs(-3723), 3723},
      {"in the future", tick.addSecs(30), 0},
      {"a fraction ahead", tick.addMSecs(400), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PanelReadouts::duration(c.connectedAt, tick), c.seconds);
  }
}

TEST(PanelReadoutsRules, TheThreeFiguresInOrder) {
  core::L10n::shared().setLang(u"en"_s);
  const QList<Readout> figures = PanelReadouts::figuresFor(3723, 1'450'000, 21'000);
  ASSERT_EQ(figures.size(), 3);
  EXPECT_EQ(figures[0], (Readout{QString(), u"Time"_s, u"\u206601:02:03\u2069"_s}));
  EXPECT_EQ(figures[1], (Readout{u"arrow.down"_s, u"Down"_s, u"11.6 Mbps"_s}));
  EXPECT_EQ(figures[2], (Readout{u"arrow.up"_s, u"Up"_s, u"168 kbps"_s}));

  // Right to left, the duration keeps its order inside an isolate.
  core::L10n::shared().setLang(u"ar"_s);
  const QString arabic = PanelReadouts::figuresFor(59, 0, 0)[0].value;
  EXPECT_TRUE(arabic.startsWith(QChar(0x2066)));
  EXPECT_TRUE(arabic.endsWith(QChar(0x2069)));
  core::L10n::shared().setLang(u"en"_s);
}

class PanelStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.service.answer = [](const api::fake::Call&) { return api::fake::answer(304); };
    bench.instantService = true;
    model = bench.make();
    core::L10n::shared().setLang(u"en"_s);
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
};

TEST_F(PanelStatusTest, ReadoutsFollowTheConnectionAndTheClock) {
  PanelReadouts readouts;
  readouts.setModel(model.get());
  EXPECT_FALSE(readouts.shown());
  EXPECT_TRUE(readouts.figures().isEmpty());

  // Up without a start time: the duration reads 0 until the model sets one.
  model->setDownRate(125'000);
  readouts.setConn(Conn::connected());
  ASSERT_TRUE(readouts.shown());
  EXPECT_EQ(readouts.seconds(), 0);
  ASSERT_EQ(readouts.figures().size(), 3);
  EXPECT_EQ(readouts.figures()[1].value, u"1.0 Mbps"_s);

  model->setConnectedAt(bench.now.addSecs(-75));
  EXPECT_EQ(readouts.seconds(), 75) << "a new start time shows at once";
  bench.now = bench.now.addMSecs(1'500);
  EXPECT_EQ(readouts.seconds(), 75) << "the clock alone waits for the tick";
  readouts.tick();
  EXPECT_EQ(readouts.seconds(), 76);
  EXPECT_EQ(readouts.figures()[0].value, u"\u206600:01:16\u2069"_s);

  // A rate change shows without waiting for the tick.
  model->setUpRate(250'000);
  EXPECT_EQ(readouts.figures()[2].value, u"2.0 Mbps"_s);

  // Reasserting keeps them; any other state drops them.
  readouts.setConn(Conn::reasserting());
  EXPECT_EQ(readouts.figures().size(), 3);
  readouts.setConn(Conn::disconnecting());
  EXPECT_FALSE(readouts.shown());
  EXPECT_TRUE(readouts.figures().isEmpty());
  EXPECT_EQ(readouts.seconds(), 0);
}

TEST_F(PanelStatusTest, TheIntervalFollowsTheModelsActivity) {
  PanelReadouts readouts;
  readouts.setModel(model.get());
  model->setActive(true);
  EXPECT_EQ(readouts.interval(), 1000);
  QSignalSpy spy(&readouts, &PanelReadouts::intervalChanged);
  model->setActive(false);
  EXPECT_EQ(readouts.interval(), 3'600'000);
  EXPECT_GE(spy.count(), 1);
  model->setActive(true);
  EXPECT_EQ(readouts.interval(), 1000);
}

TEST(PanelProblemStyleRules, ColoursByKindAndCornersByLook) {
  const struct {
    BannerKind kind;
    QString background;
    QString foreground;
  } cases[] = {
      {BannerKind::warning, u"warningSoft"_s, u"warningText"_s},
      {BannerKind::danger, u"dangerSoft"_s, u"dangerText"_s},
      {BannerKind::neutral, u"surfaceAlt"_s, u"textSecondary"_s},
  };
  PanelProblemStyle style;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    style.setKind(c.kind);
    EXPECT_EQ(style.background(), c.background);
    EXPECT_EQ(style.foreground(), c.foreground);
  }
  style.setLook(AppStyle::pulse);
  EXPECT_EQ(style.radius(), 10);
  style.setLook(AppStyle::signal);
  EXPECT_EQ(style.radius(), 6);
}

TEST(PanelProblemStyleRules, ActionsStackOnlyWhenTheRowDoesNotFit) {
  const struct {
    const char* name;
    double primary;
    double secondary;
    bool stacked;
  } cases[] = {
      {"both fit", 100, 100, false},
      {"exactly fits with the spacing", 130, 130, false},
      {"one point too wide", 130, 131, true},
      {"two long labels", 200, 180, true},
      {"the primary alone, however wide", 400, 0, false},
      {"the secondary alone", 0, 400, false},
      {"none", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PanelProblemStyle::stacked(c.primary, c.secondary, 268), c.stacked);
  }
}

class PanelProblemTest : public PanelStatusTest {
 protected:
  void SetUp() override {
    PanelStatusTest::SetUp();
    actions.setHost(&host);
    panel.setCommands(&actions);
  }

  testing::PanelHostFake host{true};
  Commands actions;
  PanelController panel;
};

TEST_F(PanelProblemTest, TheHomeProblemFirstThenTheServerNoticeOnly) {
  model->setOnline(true);
  panel.setModel(model.get());
  HomeNoticeCard& card = *panel.problem();
  EXPECT_FALSE(card.present());

  // Notices of the home screen's slot other than the server-type one stay off the panel.
  core::Location frankfurt;
  frankfurt.locationId = u"de-fra"_s;
  frankfurt.kind = u"normal"_s;
  model->setNormalTry(frankfurt);
  EXPECT_FALSE(card.present());

  model->setServerNotice(ServerNotice::migrated());
  ASSERT_TRUE(card.present());
  EXPECT_EQ(card.title(), core::L(u"serverType.migrated"_s));
  EXPECT_TRUE(card.hasClose());

  // A failed connection's problem wins over the notice.
  model->setConn(Conn::error(u"local.SERVER_UNREACHABLE"_s));
  ASSERT_TRUE(card.present());
  EXPECT_NE(card.title(), core::L(u"serverType.migrated"_s));
  EXPECT_EQ(card.kind(), BannerKind::danger);

  // The offline problem has no close action, so no close button.
  model->setConn(Conn::disconnected());
  model->setOnline(false);
  ASSERT_TRUE(card.present());
  EXPECT_EQ(card.title(), core::L(u"home.offline"_s));
  EXPECT_FALSE(card.hasClose());
  EXPECT_FALSE(card.hasPrimary());
}

TEST_F(PanelProblemTest, ButtonsActThroughTheRun) {
  model->setOnline(true);
  model->setServerNotice(ServerNotice::migrated());
  panel.setModel(model.get());
  ASSERT_TRUE(panel.problem()->hasPrimary());

  // The notice's button raises the server-type request: `run` takes the user to the
  // settings window.
  panel.runProblem(HomeNoticeCard::Action::primary);
  EXPECT_FALSE(model->serverNotice().has_value());
  EXPECT_TRUE(model->openServerType());
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"settings"_s}));
  host.log.clear();

  // Closing only dismisses: the panel stays open.
  model->setServerNotice(ServerNotice::toStealth({u"de-fra"_s, u"stealth"_s}));
  ASSERT_TRUE(panel.problem()->hasClose());
  panel.runProblem(HomeNoticeCard::Action::close);
  EXPECT_FALSE(model->serverNotice().has_value());
  EXPECT_FALSE(panel.problem()->present());
  EXPECT_TRUE(host.log.isEmpty());

  // An action the notice lacks does nothing.
  panel.runProblem(HomeNoticeCard::Action::secondary);
  EXPECT_TRUE(host.log.isEmpty());
}

}  // namespace
}  // namespace ui
