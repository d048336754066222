#include "ui/window/app_commands.h"

#include <QQmlEngine>

#include "core/isolate.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/settings/settings_texts.h"

namespace ui {

using namespace Qt::StringLiterals;
using Kind = model::Conn::Kind;

AppCommands::AppCommands(QObject* parent) : QObject(parent) {
  // The home state follows the model and the language; the rest is read with it.
  connect(&status_, &HomeStatusView::stateChanged, this, &AppCommands::read);
}

QObject* AppCommands::model() const { return app_.data(); }

void AppCommands::setModel(QObject* model) {
  auto* app = qobject_cast<model::AppModel*>(model);
  if (app == app_ && app != nullptr) return;
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  app_ = app;
  commands_ = app;
  home_ = app;
  if (app) {
    using M = model::AppModel;
    for (void (M::*signal)() : {&M::stageChanged, &M::connChanged, &M::updateStateChanged,
                                &M::updateNowChanged, &M::entitlementChanged})
      watches_.push_back(connect(app, signal, this, &AppCommands::update));
    // Gone with the model: nothing may call through it afterwards.
    watches_.push_back(connect(app, &QObject::destroyed, this, [this] {
      commands_ = nullptr;
      home_ = nullptr;
      update();
    }));
  }
  status_.setModel(app);
  Q_EMIT modelChanged();
  update();
}

void AppCommands::setPort(model::CommandsModel* commands, model::HomeModel* home) {
  commands_ = commands;
  home_ = home;
  status_.setHomeModel(home);
  update();
}

void AppCommands::update() {
  // A fixture's home model is read again through the home state, which then reads here.
  if (!app_ && home_) {
    status_.refresh();
    return;
  }
  read();
}

void AppCommands::read() {
  if (!commands_ || !home_) {
    atHome_ = false;
    connectEnabled_ = false;
    connectTitle_.clear();
    Q_EMIT changed();
    return;
  }
  atHome_ = commands_->stage() == model::Stage::home;
  const model::UpdateState update = commands_->updateState();
  connectEnabled_ = atHome_ && !status_.paused() && !home_->conn().is(Kind::disconnecting) &&
                    (update == model::UpdateState::none || update == model::UpdateState::available);
  connectTitle_ = status_.ringLabel();
  Q_EMIT changed();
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
  commands_->setShowPicker(true);
}

void AppCommands::connectOrDisconnect() {
  if (!connectEnabled_ || !home_) return;
  const model::Conn& conn = home_->conn();
  const bool idle = conn.is(Kind::disconnected) || conn.is(Kind::error);
  // Progress, sheets and alerts of a new connection show in the main window.
  if (idle && !actions().mainVisible()) actions().reveal();
  home_->tapRing();
}

void AppCommands::refresh() {
  if (!atHome_ || !commands_ || !home_) return;
  // The application model may go while a call is out; a fixture's outlives the task.
  Alive alive = [] { return true; };
  if (app_) alive = [model = app_] { return !model.isNull(); };
  home_->later([alive = std::move(alive), commands = commands_, home = home_] {
    return refreshAll(alive, commands, home);
  });
}

QCoro::Task<> AppCommands::refreshAll(Alive alive, model::CommandsModel* commands,
                                      model::HomeModel* home) {
  co_await home->refreshEntitlement(true);
  if (!alive()) co_return;
  co_await commands->loadLocations(true);
  if (!alive()) co_return;
  co_await commands->probeLatency();
}

void AppCommands::contactSupport() {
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
