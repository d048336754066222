// The menu-bar panel's decisions over a model of fakes and a fake host: the view for each
// stage and update state, the plan block, and where `run` and the rows take the user.
#include "ui/panel/panel_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/model/fakes.h"
#include "app/ui/panel/panel_host_fake.h"
#include "core/compat.h"
#include "core/l10n.h"
#include "model/app_model.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::PlanCard;
using model::Stage;
using model::UpdateState;
using model::testing::ModelBench;
using model::testing::spinUntil;
using Content = PanelController::Content;
using PlanBlock = PanelController::PlanBlock;

TEST(PanelContent, StartViewForEveryStageAndTheGate) {
  struct Case {
    Stage stage;
    Content content;
    QString title;
    QString button;
  };
  const QString cont = u"common.continue"_s;
  const QString open = u"mac.menu.open"_s;
  const Case cases[] = {
      {Stage::onboarding, Content::start, u"auth.email.title"_s, cont},
      {Stage::privacy, Content::start, u"auth.email.title"_s, cont},
      {Stage::signIn, Content::start, u"auth.email.title"_s, cont},
      {Stage::vpnPermission, Content::start, u"error.local.VPN_PERMISSION.title"_s, cont},
      {Stage::blocked, Content::start, u"error.ACCOUNT_BLOCKED.title"_s, open},
      {Stage::deleted, Content::start, u""_s, open},
      {Stage::home, Content::home, u""_s, cont},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    EXPECT_EQ(PanelController::contentFor(UpdateState::none, c.stage), c.content);
    EXPECT_EQ(PanelController::contentFor(UpdateState::available, c.stage), c.content);
    if (c.stage != Stage::home) {
      EXPECT_EQ(PanelController::startTitleKey(c.stage), c.title);
      EXPECT_EQ(PanelController::startButtonKey(c.stage), c.button);
    }
    // The gate, whatever the stage.
    EXPECT_EQ(PanelController::contentFor(UpdateState::required, c.stage), Content::updateRequired);
    EXPECT_EQ(PanelController::contentFor(UpdateState::osTooOld, c.stage), Content::osTooOld);
  }
  EXPECT_EQ(PanelController::kGateHeight, 520);
}

TEST(PanelContent, PlanBlockByCard) {
  const auto active = PlanCard::active(10, 1, 5, std::nullopt);
  EXPECT_EQ(PanelController::planBlockFor(active, true), PlanBlock::line);
  EXPECT_EQ(PanelController::planBlockFor(active, false), PlanBlock::none);
  EXPECT_EQ(PanelController::planBlockFor(PlanCard::loading(), true), PlanBlock::loading);
  EXPECT_EQ(PanelController::planBlockFor(PlanCard::failed(), true), PlanBlock::failedLink);
  EXPECT_EQ(PanelController::planBlockFor(PlanCard::onHold(), true), PlanBlock::onHold);
  EXPECT_EQ(PanelController::planBlockFor(PlanCard::ended(), true), PlanBlock::ended);
  EXPECT_EQ(PanelController::planBlockFor(PlanCard::none(), true), PlanBlock::none);
}

class PanelControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.service.answer = [](const api::fake::Call&) { return api::fake::answer(304); };
    // No request is left in flight when the model goes.
    bench.instantService = true;
    model = bench.make();
    actions.setHost(&host);
    panel.setCommands(&actions);
  }
  void open() { panel.setModel(model.get()); }

  static model::AlertInfo alert() { return {u"title"_s, std::nullopt, {}}; }

  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
  testing::PanelHostFake host;
  Commands actions;
  PanelController panel;
};

TEST_F(PanelControllerTest, RunMovesTheUserOnlyWhenTheActionAsksForIt) {
  open();
  const QStringList toMain{u"close"_s, u"reveal"_s};
  const QStringList toSettings{u"close"_s, u"settings"_s};

  // Nothing changed: the panel stays open.
  panel.run([] {});
  EXPECT_TRUE(host.log.isEmpty());

  // The server-type request turned on: the settings window, not the main one.
  panel.run([this] { model->setOpenServerType(true); });
  EXPECT_EQ(host.log, toSettings);
  host.log.clear();
  // Already on: nothing again.
  panel.run([this] { model->setOpenServerType(true); });
  EXPECT_TRUE(host.log.isEmpty());
  model->setOpenServerType(false);

  // An alert raised by the action: the main window presents it. The watcher and the
  // post-check both see it; each takes the user to the same window.
  panel.run([this] { model->setAlert(alert()); });
  ASSERT_GE(host.log.size(), 2);
  EXPECT_EQ(host.log.mid(0, 2), toMain);
  EXPECT_EQ(host.log.count(u"settings"_s), 0);
}

TEST_F(PanelControllerTest, RowsOpenTheirWindows) {
  open();
  // The server-type row always opens the settings window at the choice.
  panel.serverTypeRow();
  EXPECT_TRUE(model->openServerType());
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"settings"_s}));
  host.log.clear();
  panel.serverTypeRow();
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"settings"_s}));
  host.log.clear();

  panel.settingsRow();
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"settings"_s}));
  host.log.clear();
  // With an alert waiting, the settings row goes to the main window that shows it.
  model->setAlert(alert());
  host.log.clear();
  panel.settingsRow();
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"reveal"_s}));
  host.log.clear();
  panel.quit();
  EXPECT_EQ(host.log, QStringList{u"quit"_s});
}

TEST_F(PanelControllerTest, WatchesOnlyWhatChangesWhileOpen) {
  // An alert up before the panel opened does not move the user.
  model->setAlert(alert());
  open();
  EXPECT_TRUE(host.log.isEmpty());
  // The same alert again is no new alert; a new one is.
  const model::AlertInfo shown = *model->alert();
  model->setAlert(shown);
  EXPECT_TRUE(host.log.isEmpty());
  model->setAlert(alert());
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"reveal"_s}));
  host.log.clear();
  // Its end does nothing; a sheet does.
  model->setAlert(std::nullopt);
  EXPECT_TRUE(host.log.isEmpty());
  model->setSheet(model::SheetKind::details);
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"reveal"_s}));
}

TEST_F(PanelControllerTest, TheStealthSwitchWritesThroughTheModel) {
  open();
  ASSERT_EQ(model->effectiveKind(), u"normal"_s);
  panel.setStealth(true);
  EXPECT_TRUE(model->stealthOn());
  EXPECT_EQ(model->effectiveKind(), u"stealth"_s);
  EXPECT_TRUE(host.log.isEmpty()) << "the panel stays open";
}

TEST_F(PanelControllerTest, TheFailedPlanLinkFetchesTheEntitlementAfresh) {
  // Signed in, the entitlement fresh: only a forced fetch goes out.
  model->setOnboarded(true);
  model->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  auto user = model::testing::someUser();
  user.privacyAcceptedVersion = model::kCurrentPrivacyVersion;
  model->setUser(user);
  model->setEntitlement(model::testing::servingEntitlement());
  model->setEntitlementAt(bench.now);
  open();
  const QString path = u"/v1/me/entitlement"_s;
  const int before = bench.service.count(path);
  panel.retryPlan();
  ASSERT_TRUE(spinUntil([&] { return bench.service.count(path) == before + 1; }));
  EXPECT_TRUE(host.log.isEmpty());
}

// What the panel shows follows every model value it reads while it is open: each change
// below is heard once it makes a difference to a property.
TEST_F(PanelControllerTest, WhatItShowsFollowsTheModelWhileOpen) {
  model->setOnboarded(true);
  model->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  auto user = model::testing::someUser();
  user.privacyAcceptedVersion = model::kCurrentPrivacyVersion;
  model->setUser(user);
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> change;
    std::function<QVariant()> shown;
  };
  const auto entitled = [this] {
    model->setEntitlement(model::testing::servingEntitlement());
    model->setEntitlementAt(bench.now);
  };
  const Case cases[] = {
      {"stealth on", [&] { entitled(); }, [this] { model->setStealth(true); },
       [this] { return QVariant(panel.meterLine()); }},
      {"stealth off",
       [&] {
         entitled();
         model->setStealth(true);
       },
       [this] { model->setStealth(false); }, [this] { return QVariant(panel.meterLine()); }},
      {"first entitlement fetch failed", [this] { model->setEntitlement(std::nullopt); },
       [this] { model->setEntitlementFailed(true); },
       [this] { return QVariant::fromValue(panel.planBlock()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.setModel(nullptr);
    c.before();
    open();
    const QVariant was = c.shown();
    int heard = 0;
    const auto watch = QObject::connect(&panel, &PanelController::changed, [&heard] { ++heard; });
    c.change();
    QObject::disconnect(watch);
    EXPECT_NE(c.shown(), was) << "the case changes nothing the panel shows";
    EXPECT_GE(heard, 1);
  }
  EXPECT_EQ(panel.planBlock(), PlanBlock::failedLink);
}

class FakeAnnouncer final : public core::Announcer {
 public:
  void announce(const QString& text, int /*priority*/) override { spoken << text; }
  void announceOn(QObject* /*element*/, const QString& text, int /*priority*/) override {
    spoken << text;
  }
  QStringList spoken;
};

TEST_F(PanelControllerTest, SpeaksANewStatusOnlyWhileMainIsOutOfView) {
  auto announcer = std::make_shared<FakeAnnouncer>();
  core::UIAccessibility::install(announcer);
  open();
  EXPECT_TRUE(announcer->spoken.isEmpty()) << "nothing at first show";
  model->setConn(model::Conn::connecting());
  ASSERT_EQ(announcer->spoken.size(), 1);
  EXPECT_TRUE(announcer->spoken.first().contains(core::L(u"home.status.connecting"_s)));
  host.visible = true;
  model->setConn(model::Conn::connected());
  EXPECT_EQ(announcer->spoken.size(), 1) << "the main window speaks it";
  core::UIAccessibility::install(nullptr);
}

TEST_F(PanelControllerTest, WithoutAHostTheRevealIsStillAsked) {
  // No panel reported yet: closing does nothing, the reveal still runs.
  open();
  panel.openMain();
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"reveal"_s}));
}

}  // namespace
}  // namespace ui
