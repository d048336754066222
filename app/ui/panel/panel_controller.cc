#include "ui/panel/panel_controller.h"

#include <QQmlEngine>

#include "core/compat.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/panel/panel_locations.h"
#include "ui/panel/panel_problem.h"
#include "ui/panel/panel_status.h"

namespace ui {

using namespace Qt::StringLiterals;
using model::Stage;
using model::UpdateState;

PanelController::PanelController(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &PanelController::changed);
  connect(&status_, &HomeStatusView::stateChanged, this, &PanelController::statusChanged);
  problem_.setSource(HomeNoticeCard::Source::panel);
}

void PanelController::statusChanged() {
  const QString text = status_.announcement();
  if (text == announcement_) return;
  // The first reading is what the panel opened with, not a change.
  const bool first = announcement_.isNull();
  announcement_ = text;
  if (first || !commands().host() || commands().mainVisible()) return;
  core::UIAccessibility::post(core::UIAccessibility::Notification::announcement, text);
}

QObject* PanelController::model() const { return model_.data(); }

void PanelController::setModel(QObject* model) {
  auto* app = qobject_cast<model::AppModel*>(model);
  if (app == model_) return;
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  model_ = app;
  if (app) {
    using M = model::AppModel;
    // Only what changes while the panel is open counts.
    alertId_ = app->alert() ? std::optional(app->alert()->id) : std::nullopt;
    watches_.push_back(connect(app, &M::sheetChanged, this, &PanelController::sheetChanged));
    watches_.push_back(connect(app, &M::alertChanged, this, &PanelController::alertChanged));
  }
  watch_.watch(app);
  announcement_ = QString();
  status_.setModel(app);
  problem_.setModel(app);
  Q_EMIT modelChanged();
  Q_EMIT changed();
}

PanelController::Content PanelController::contentFor(UpdateState update, Stage stage) {
  if (update == UpdateState::required) return Content::updateRequired;
  if (update == UpdateState::osTooOld) return Content::osTooOld;
  return stage == Stage::home ? Content::home : Content::start;
}

QString PanelController::startTitleKey(Stage stage) {
  switch (stage) {
    case Stage::onboarding:
    case Stage::privacy:
    case Stage::signIn:
      return u"auth.email.title"_s;
    case Stage::vpnPermission:
      return u"error.local.VPN_PERMISSION.title"_s;
    case Stage::blocked:
      return u"error.ACCOUNT_BLOCKED.title"_s;
    case Stage::deleted:
    case Stage::home:
      return {};
  }
  return {};
}

QString PanelController::startButtonKey(Stage stage) {
  return stage == Stage::blocked || stage == Stage::deleted ? u"mac.menu.open"_s
                                                            : u"common.continue"_s;
}

PanelController::PlanBlock PanelController::planBlockFor(const model::PlanCard& card,
                                                         bool hasEntitlement) {
  using Kind = model::PlanCard::Kind;
  switch (card.kind()) {
    case Kind::active:
      return hasEntitlement ? PlanBlock::line : PlanBlock::none;
    case Kind::loading:
      return PlanBlock::loading;
    case Kind::failed:
      return PlanBlock::failedLink;
    case Kind::onHold:
      return PlanBlock::onHold;
    case Kind::ended:
      return PlanBlock::ended;
    case Kind::none:
      return PlanBlock::none;
  }
  return PlanBlock::none;
}

PanelController::Content PanelController::content() const {
  if (!model_) return Content::start;
  return contentFor(model_->updateState(), model_->stage());
}

QString PanelController::startTitle() const {
  if (!model_) return {};
  const QString key = startTitleKey(model_->stage());
  return key.isEmpty() ? QString() : core::L(key);
}

QString PanelController::startButton() const {
  const QString key = startButtonKey(model_ ? model_->stage() : Stage::onboarding);
  return core::L(key);
}

PanelController::PlanBlock PanelController::planBlock() const {
  if (!model_) return PlanBlock::none;
  return planBlockFor(model_->planCard(), model_->entitlement().has_value());
}

bool PanelController::autoOn() const { return model_ && model_->autoOn(); }

bool PanelController::stealthOn() const { return model_ && model_->stealthOn(); }

QString PanelController::serverTypeValue() const {
  return model_ ? core::L(model::titleKey(model_->serverType())) : QString();
}

std::optional<design::PlanMeters::Meter> PanelController::meter() const {
  if (!model_ || !model_->entitlement()) return std::nullopt;
  const bool on = model_->autoOn() ? model_->stealthSetting() : model_->stealthOn();
  return design::PlanMeters::stealth(*model_->entitlement(), on, model_->now());
}

QString PanelController::meterLine() const {
  const auto m = meter();
  return m && !m->lines.isEmpty() ? m->lines.first().text : QString();
}

bool PanelController::meterWarning() const {
  const auto m = meter();
  return m && m->warning;
}

QString PanelController::planLead() const {
  if (!model_ || !model_->entitlement()) return {};
  return design::PlanMeters::planLine(*model_->entitlement(), model_->now()).lead;
}

QStringList PanelController::planSegments() const {
  if (!model_ || !model_->entitlement()) return {};
  return design::PlanMeters::planLine(*model_->entitlement(), model_->now()).segments;
}

QString PanelController::planA11y() const {
  if (!model_ || !model_->entitlement()) return {};
  return design::PlanMeters::planA11y(*model_->entitlement(), model_->now());
}

void PanelController::run(const std::function<void()>& action) {
  if (!model_) return;
  const QPointer<model::AppModel> app = model_;
  const bool wanted = app->openServerType();
  action();
  if (!app) return;
  if (app->sheet() || app->alert()) {
    openMain();
    return;
  }
  if (app->openServerType() && !wanted) openSettingsPage();
}

void PanelController::openMain() {
  commands().closePanel();
  commands().reveal();
}

void PanelController::openSettingsPage() {
  commands().closePanel();
  commands().showSettings();
}

void PanelController::settingsRow() {
  if (model_ && (model_->sheet() || model_->alert())) {
    openMain();
    return;
  }
  openSettingsPage();
}

void PanelController::serverTypeRow() {
  if (model_) model_->setOpenServerType(true);
  openSettingsPage();
}

void PanelController::quit() { commands().quit(); }

void PanelController::toggle() {
  run([this] { model_->tapRing(); });
}

void PanelController::setStealth(bool on) {
  run([this, on] { model_->setStealth(on); });
}

void PanelController::pick(std::optional<core::RowKey> row) {
  run([this, &row] { model_->select(row); });
}

void PanelController::retryPlan() {
  run([this] {
    model_->later([model = model_.data()] { return model->refreshEntitlement(true); });
  });
}

void PanelController::runProblem(HomeNoticeCard::Action action) {
  run([this, action] { problem_.run(action); });
}

void PanelController::sheetChanged() {
  if (model_ && model_->sheet()) openMain();
}

void PanelController::alertChanged() {
  if (!model_) return;
  const auto id = model_->alert() ? std::optional(model_->alert()->id) : std::nullopt;
  if (id == alertId_) return;
  alertId_ = id;
  if (id) openMain();
}

void registerPanel() {
  registerPanelLocations();
  static const bool once = [] {
    qmlRegisterType<PanelController>("Tolvo.Panel", 1, 0, "PanelController");
    qmlRegisterType<PanelReadouts>("Tolvo.Panel", 1, 0, "PanelReadouts");
    qmlRegisterType<PanelProblemStyle>("Tolvo.Panel", 1, 0, "PanelProblemStyle");
    return true;
  }();
  (void)once;
}

}  // namespace ui
