/*
 * Backs the panel: it chooses which content to show, turns the model's state into texts and plan
 * details, and carries out the taps. Actions that change the model go through run(), which
 * afterwards looks whether the user must move on to the main window or the settings. Sheets and
 * alerts raised at other times arrive as model signals and lead to the main window too. Most
 * getters work without a model and then fall back to the start content, an empty text or false.
 * Status changes are spoken from here while the main window is not visible.
 */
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

PanelController::PanelController(QObject* parent) : ViewModel(parent) {
  connect(&status_, &HomeStatusView::stateChanged, this, &PanelController::statusChanged);
  problem_.setSource(HomeNoticeCard::Source::panel);
  // The status block and the banner follow the same model; a new one opens the panel anew.
  connect(this, &ViewModel::modelChanged, this, [this] {
    // Cleared before status_ takes the new model, so that the first text read from that model
    // counts as the opening one and is not spoken as a change.
    announcement_ = QString();
    status_.setModel(model());
    problem_.setModel(model());
  });
}

void PanelController::statusChanged() {
  const QString text = status_.announcement();
  // A null string equals an empty one in Qt, so an empty first text leaves announcement_ null and
  // the next text that is not empty still counts as the first.
  if (text == announcement_) return;
  // The first reading is what the panel opened with, not a change.
  const bool first = announcement_.isNull();
  announcement_ = text;
  // The text is stored before this check, so one held back while the main window is visible is not
  // spoken later.
  if (first || !commands().host() || commands().mainVisible()) return;
  core::UIAccessibility::post(core::UIAccessibility::Notification::announcement, text);
}

// Takes the id of an alert already up as the starting point, so alertChanged() reacts only to a
// different one. The connections end with `scope`.
void PanelController::connectModel(model::AppModel& model, QObject& scope) {
  using M = model::AppModel;
  // Only what changes while the panel is open counts.
  alertId_ = model.alert() ? std::optional(model.alert()->id) : std::nullopt;
  // Events: a sheet raised or a new alert posted takes the user to the main window.
  connect(&model, &M::sheetChanged, &scope, [this] { sheetChanged(); });
  connect(&model, &M::alertChanged, &scope, [this] { alertChanged(); });
}

// The update states win over the stage: a required update replaces the home content as well.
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
      // An active plan without an entitlement has nothing to fill the line with, so no block
      // shows.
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
  if (!model()) return Content::start;
  return contentFor(model()->updateState(), model()->stage());
}

QString PanelController::startTitle() const {
  if (!model()) return {};
  const QString key = startTitleKey(model()->stage());
  return key.isEmpty() ? QString() : core::L(key);
}

QString PanelController::startButton() const {
  // Without a model the stage counts as onboarding, which gives the continue text.
  const QString key = startButtonKey(model() ? model()->stage() : Stage::onboarding);
  return core::L(key);
}

PanelController::PlanBlock PanelController::planBlock() const {
  if (!model()) return PlanBlock::none;
  return planBlockFor(model()->planCard(), model()->entitlement().has_value());
}

bool PanelController::autoOn() const { return model() && model()->autoOn(); }

bool PanelController::stealthOn() const { return model() && model()->stealthOn(); }

QString PanelController::serverTypeValue() const {
  return model() ? core::L(model::titleKey(model()->serverType())) : QString();
}

std::optional<design::PlanMeters::Meter> PanelController::meter() const {
  if (!model() || !model()->entitlement()) return std::nullopt;
  // In automatic mode the meter follows the stealth setting, otherwise whether stealth is on.
  const bool on = model()->autoOn() ? model()->stealthSetting() : model()->stealthOn();
  return design::PlanMeters::stealth(*model()->entitlement(), on, model()->now());
}

QString PanelController::meterLine() const {
  // Built anew on each call from the model's current time; nothing is cached between the line and
  // the warning.
  const auto m = meter();
  return m && !m->lines.isEmpty() ? m->lines.first().text : QString();
}

bool PanelController::meterWarning() const {
  const auto m = meter();
  return m && m->warning;
}

QString PanelController::planLead() const {
  if (!model() || !model()->entitlement()) return {};
  return design::PlanMeters::planLine(*model()->entitlement(), model()->now()).lead;
}

QStringList PanelController::planSegments() const {
  if (!model() || !model()->entitlement()) return {};
  return design::PlanMeters::planLine(*model()->entitlement(), model()->now()).segments;
}

QString PanelController::planA11y() const {
  if (!model() || !model()->entitlement()) return {};
  return design::PlanMeters::planA11y(*model()->entitlement(), model()->now());
}

// Runs `action` only with a model set, which is why the lambdas passed in use model() unchecked.
// The guarded pointer covers an action that ends with the model destroyed. A sheet or alert comes
// first, even one that was up before the tap and so sends no new signal. Settings open only when
// the action itself turned openServerType on; a request already pending before it does not count.
void PanelController::run(const std::function<void()>& action) {
  if (!model()) return;
  const QPointer<model::AppModel> app = model();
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
  // A waiting sheet or alert is shown in the main window before any settings.
  if (model() && (model()->sheet() || model()->alert())) {
    openMain();
    return;
  }
  openSettingsPage();
}

void PanelController::serverTypeRow() {
  // Set before the settings open, so the request is in place when they appear. This path does not
  // use run(), so a request already pending opens them as well.
  if (model()) model()->setOpenServerType(true);
  openSettingsPage();
}

void PanelController::quit() { commands().quit(); }

void PanelController::toggle() {
  run([this] { model()->tapRing(); });
}

void PanelController::setStealth(bool on) {
  run([this, on] { model()->setStealth(on); });
}

void PanelController::pick(std::optional<core::RowKey> row) {
  // Capturing `row` by reference works because run() calls the action before it returns.
  run([this, &row] { model()->select(row); });
}

void PanelController::retryPlan() {
  // The refresh is handed to later(); a sheet or alert it raises after run() has looked is still
  // caught by sheetChanged() and alertChanged().
  run([this] { model()->later([model = model()] { return model->refreshEntitlement(true); }); });
}

void PanelController::runProblem(HomeNoticeCard::Action action) {
  run([this, action] { problem_.run(action); });
}

void PanelController::sheetChanged() {
  if (model() && model()->sheet()) openMain();
}

void PanelController::alertChanged() {
  if (!model()) return;
  const auto id = model()->alert() ? std::optional(model()->alert()->id) : std::nullopt;
  // The same alert signalled again does not pull the user back to the main window. Going from id 7
  // to 8 opens it, while going from 7 to none only clears the stored id.
  if (id == alertId_) return;
  alertId_ = id;
  if (id) openMain();
}

void registerPanel() {
  registerPanelLocations();
  // The static's initialiser runs once per process, so repeated calls do not register these three
  // types again; registerPanelLocations() stands outside it and runs on each call.
  static const bool once = [] {
    qmlRegisterType<PanelController>("Tolvo.Panel", 1, 0, "PanelController");
    qmlRegisterType<PanelReadouts>("Tolvo.Panel", 1, 0, "PanelReadouts");
    qmlRegisterType<PanelProblemStyle>("Tolvo.Panel", 1, 0, "PanelProblemStyle");
    return true;
  }();
  (void)once;
}

}  // namespace ui
