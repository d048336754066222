/*
 * Holds one launcher for the process; installing another replaces it, and installing an empty
 * pointer makes launch() return false again.
 */
#include "ui/common/mail_app.h"

namespace ui {
namespace {

std::shared_ptr<MailAppLauncher>& installed() {
  static std::shared_ptr<MailAppLauncher> launcher;
  return launcher;
}

}  // namespace

void MailApp::install(std::shared_ptr<MailAppLauncher> launcher) {
  installed() = std::move(launcher);
}

bool MailApp::launch() {
  const auto& launcher = installed();
  if (!launcher) return false;
  launcher->launch();
  return true;
}

}  // namespace ui
