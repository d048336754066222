// Each view's states, in the order --list and --all give them. A view adds one line here.
#include "screenshots/registry.h"

namespace screenshots {

void addNoticeStates(Registry& registry);   // notices.cc: banners, inline errors, toasts, alerts
void addControlStates(Registry& registry);  // controls.cc: buttons, artwork, code input
void addHelperCardStates(
    Registry& registry);  // helper_cards.cc: the daemon's notice and install card
void addSettingsKitStates(Registry& registry);   // settings_kit.cc: the settings pages' pieces
void addIllustrationStates(Registry& registry);  // illustration.cc: the update illustrations

Registry catalogue() {
  Registry registry;
  addNoticeStates(registry);
  addControlStates(registry);
  addHelperCardStates(registry);
  addSettingsKitStates(registry);
  addIllustrationStates(registry);
  return registry;
}

}  // namespace screenshots
