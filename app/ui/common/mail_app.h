// The user's mail application, brought forward without composing anything: the seam the
// sign-in screen's "open mail" calls.
#pragma once

#include <memory>

namespace ui {

class MailAppLauncher {
 public:
  virtual ~MailAppLauncher() = default;
  // Launches or brings forward the application registered for "mailto:"; nothing when
  // there is none. Returns at once.
  virtual void launch() = 0;
};

// The process's launcher: nothing is launched until the composition installs one.
class MailApp {
 public:
  MailApp() = delete;
  static void install(std::shared_ptr<MailAppLauncher> launcher);
  // Whether a launcher was there to ask.
  static bool launch();
};

}  // namespace ui
