/*
 * Forwards window actions from views to whichever host is set at the moment of the call, so
 * setting or clearing the host takes effect with the next action.
 */
#include "ui/common/commands.h"

namespace ui {

Commands& Commands::shared() {
  // Built on the first call, then kept for the whole process.
  static Commands commands;
  return commands;
}

void Commands::reveal() {
  if (host_) host_->reveal();
}

bool Commands::mainVisible() const { return host_ && host_->mainVisible(); }

void Commands::openMain() {
  if (host_) host_->openMain();
}

void Commands::openSettings() {
  if (host_) host_->openSettings();
}

void Commands::showSettings() {
  if (host_) host_->showSettings();
}

void Commands::showAbout() {
  if (host_) host_->showAbout();
}

void Commands::closePanel() {
  if (host_) host_->closePanel();
}

void Commands::quit() {
  if (host_) host_->quit();
}

}  // namespace ui
