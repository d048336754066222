// Each view's states, in the order --list and --all give them. A view adds one line here.
#include "screenshots/registry.h"

namespace screenshots {

void addNoticeStates(Registry& registry);   // notices.cc: banners, inline errors, toasts, alerts
void addControlStates(Registry& registry);  // controls.cc: buttons, artwork, code input
void addHelperCardStates(
    Registry& registry);  // helper_cards.cc: the daemon's notice and install card
void addSettingsKitStates(Registry& registry);  // settings_kit.cc: the settings pages' pieces
void addMainWindowStates(Registry& registry);   // main_window.cc: the main window's content and sheets

Registry catalogue() {
  Registry registry;
  addNoticeStates(registry);
  addControlStates(registry);
  addHelperCardStates(registry);
  addMainWindowStates(registry);
  addSettingsKitStates(registry);
  return registry;
}

}  // namespace screenshots
