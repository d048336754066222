/*
 * Carries out the menu commands through the commands model, the home model and the window actions.
 * The application model fills both model pointers, or setPort does, and status_ follows the same
 * home model. update() derives the title and flags from them, and Find, Refresh and the connect
 * command test those stored flags again before acting.
 */
#include "ui/window/app_commands.h"

#include <QQmlEngine>

#include "core/isolate.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/settings/settings_texts.h"

namespace ui {

using namespace Qt::StringLiterals;
using Kind = model::Conn::Kind;

AppCommands::AppCommands(QObject* parent) : ViewModel(parent) {
  connect(this, &ViewModel::modelChanged, this, [this] {
    commands_ = model();
    home_ = model();
    status_.setHomeModel(home_);
  });
}

void AppCommands::connectModel(model::AppModel& model, QObject& scope) {
  // Gone with the model: nothing may call through it afterwards.
  connect(&model, &QObject::destroyed, &scope, [this] {
    // These are plain pointers that do not empty themselves, so they are cleared before anything
    // is read again.
    commands_ = nullptr;
    home_ = nullptr;
    status_.setHomeModel(nullptr);
    ViewModel::refresh();
  });
}

void AppCommands::setPort(model::CommandsModel* commands, model::HomeModel* home) {
  // Must come first: a change of model runs the modelChanged handler, which would overwrite the
  // pointers set below.
  setModel(nullptr);
  commands_ = commands;
  home_ = home;
  status_.setHomeModel(home);
  ViewModel::refresh();
}

void AppCommands::update() {
  // The home state first: what the commands say follows from it.
  status_.refresh();
  if (!commands_ || !home_) {
    atHome_ = false;
    connectEnabled_ = false;
    connectTitle_.clear();
    return;
  }
  atHome_ = commands_->stage() == model::Stage::home;
  const model::UpdateState update = commands_->updateState();
  // An update that is merely available does not block connecting; any state beyond none and
  // available does.
  connectEnabled_ = atHome_ && !status_.paused() && !home_->conn().is(Kind::disconnecting) &&
                    (update == model::UpdateState::none || update == model::UpdateState::available);
  connectTitle_ = status_.ringLabel();
}

QString AppCommands::versionText() const {
  // Kept left to right in every language.
  return core::L(u"about.version"_s, {{u"version"_s, core::ltr(SettingsView::version())}});
}

void AppCommands::about() { actions().showAbout(); }

void AppCommands::settings() { actions().openSettings(); }

void AppCommands::quit() { actions().quit(); }

void AppCommands::find() {
  if (!atHome_ || !commands_) return;
  actions().reveal();
  // The home layout clears the request once served, so the next Find raises it anew.
  commands_->setShowPicker(true);
}

void AppCommands::connectOrDisconnect() {
  if (!connectEnabled_ || !home_) return;
  const model::Conn& conn = home_->conn();
  // An error counts as idle, since a tap from there is a new attempt.
  const bool idle = conn.is(Kind::disconnected) || conn.is(Kind::error);
  // Progress, sheets and alerts of a new connection show in the main window.
  if (idle && !actions().mainVisible()) actions().reveal();
  home_->tapRing();
}

void AppCommands::refresh() {
  if (!atHome_ || !commands_ || !home_) return;
  // The application model may go while a call is out; a fixture's outlives the task.
  Alive alive = [] { return true; };
  // The QPointer empties when the model is destroyed, which the plain pointers handed to the task
  // cannot show.
  if (model()) alive = [model = QPointer(model())] { return !model.isNull(); };
  home_->later([alive = std::move(alive), commands = commands_, home = home_] {
    // refreshAll takes its arguments by value, so the coroutine keeps its own copies and needs
    // neither this lambda nor the AppCommands object.
    return refreshAll(alive, commands, home);
  });
}

QCoro::Task<> AppCommands::refreshAll(Alive alive, model::CommandsModel* commands,
                                      model::HomeModel* home) {
  co_await home->refreshEntitlement(true);
  // Checked after each wait that another model call follows; without it that call could reach a
  // destroyed model.
  if (!alive()) co_return;
  co_await commands->loadLocations(true);
  if (!alive()) co_return;
  co_await commands->probeLatency();
}

void AppCommands::contactSupport() {
  // Needs only a model, not the home stage, so support can be reached from the other stages too.
  if (commands_) commands_->openSupport();
}

void registerCommands() {
  static const bool once = [] {
    qmlRegisterType<AppCommands>("Tolvo.Commands", 1, 0, "AppCommands");
    return true;
  }();
  (void)once;
}

}  // namespace ui
