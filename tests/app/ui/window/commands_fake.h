// A fake of the menu commands' model and of their host, logging into one list.
#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include "model/commands_model.h"
#include "ui/window/app_commands.h"

namespace ui::testing {

// Its reads are fields; its actions are logged into the home fake's log, so that one list
// holds every call in order. The location fetch waits until the test lets it go.
class FakeCommands final : public QObject, public model::CommandsModel {
  Q_OBJECT

 public:
  explicit FakeCommands(QStringList& log) : log_(log) {}

  model::Stage stageValue = model::Stage::home;
  model::UpdateState updateValue = model::UpdateState::none;

  [[nodiscard]] model::Stage stage() const override { return stageValue; }
  [[nodiscard]] model::UpdateState updateState() const override { return updateValue; }
  void setShowPicker(bool value) override {
    log_ << (value ? QStringLiteral("setShowPicker true") : QStringLiteral("setShowPicker false"));
  }
  QCoro::Task<> loadLocations(bool force) override {
    log_ << (force ? QStringLiteral("loadLocations true") : QStringLiteral("loadLocations false"));
    co_await qCoro(this, &FakeCommands::released);
    log_ << QStringLiteral("locations loaded");
  }
  QCoro::Task<> probeLatency() override {
    log_ << QStringLiteral("probeLatency");
    co_return;
  }
  void openSupport() override { log_ << QStringLiteral("openSupport"); }

 Q_SIGNALS:
  void released();

 private:
  QStringList& log_;
};

class FakeHost final : public Host {
 public:
  explicit FakeHost(QStringList& log) : log_(log) {}
  bool visible = false;
  void reveal() override { log_ << QStringLiteral("reveal"); }
  [[nodiscard]] bool mainVisible() const override { return visible; }
  void openMain() override { log_ << QStringLiteral("openMain"); }
  void openSettings() override { log_ << QStringLiteral("openSettings"); }
  void showSettings() override { log_ << QStringLiteral("showSettings"); }
  void showAbout() override { log_ << QStringLiteral("showAbout"); }
  void closePanel() override { log_ << QStringLiteral("closePanel"); }
  void quit() override { log_ << QStringLiteral("quit"); }

 private:
  QStringList& log_;
};

}  // namespace ui::testing
