// Each view's states, in the order --list and --all give them. A view adds one line here.
#include "screenshots/registry.h"

namespace screenshots {

// notices.cc: banners, inline errors, toasts, alerts
void addNoticeStates(Registry& registry);
// controls.cc: buttons, artwork, code input
void addControlStates(Registry& registry);
// helper_cards.cc: the daemon's notice and install card
void addHelperCardStates(Registry& registry);
// settings_kit.cc: the settings pages' pieces
void addSettingsKitStates(Registry& registry);
// illustration.cc: the update illustrations
void addIllustrationStates(Registry& registry);
// update_buttons.cc: the update screens' primary and secondary buttons
void addUpdateButtonStates(Registry& registry);
// ring.cc: the connect ring in every phase
void addRingStates(Registry& registry);
// onboarding.cc: onboarding blocks, privacy screen
void addOnboardingStates(Registry& registry);
// main_window.cc: the main window's content and sheets
void addMainWindowStates(Registry& registry);
// home.cc: the home screen's banner, caption, plan line and mode tags
void addHomeStates(Registry& registry);
// settings_window.cc: the settings window's panes, pages and rows
void addSettingsWindowStates(Registry& registry);
// home_layout.cc: the main window's home layout, sidebar and home column, in both looks
void addHomeLayoutStates(Registry& registry);
// sidebar.cc: the location sidebar's column and search box
void addSidebarStates(Registry& registry);
// sign_in.cc: the sign-in screen's steps
void addSignInStates(Registry& registry);
// home_looks.cc: the plan meter views, and the home pieces of the pulse and signal looks
void addPlanMeterStates(Registry& registry);
void addHomeLookStates(Registry& registry);
// home_looks.cc: flags, the bolt badge and protocol chips
void addLocationMarkStates(Registry& registry);
// home_looks.cc: the location list's load meter, tag and fastest glyph
void addPickerGlyphStates(Registry& registry);
// panel_locations.cc: the menu-bar panel's location list
void addPanelLocationStates(Registry& registry);
// details.cc: the connection details sheet
void addDetailsStates(Registry& registry);
// shield.cc: the shield screen and its report form
void addShieldStates(Registry& registry);
// devices.cc: the devices screen
void addDevicesStates(Registry& registry);
// account.cc: the blocked and deleted screens, the device-code and password screens
void addAccountStates(Registry& registry);
// stages.cc: the main window's stage view at every stage, and the first-run slides
void addStageStates(Registry& registry);
// home_column.cc: the location button and the signal look's statistics
void addHomeColumnStates(Registry& registry);
// choice_screens.cc: the five choice screens and the server type's rules
void addChoiceScreenStates(Registry& registry);
// plan.cc: the plan and usage dashboard
void addPlanStates(Registry& registry);
// menus.cc: the main window's menu bar and the About dialog
void addMenuStates(Registry& registry);
// panel.cc: the menu-bar panel's rows, buttons and divider
void addPanelStates(Registry& registry);
// settings_list.cc: the settings list, its account header and the sign-out sheet
void addSettingsListStates(Registry& registry);
// about.cc: the About page and the licences page
void addAboutStates(Registry& registry);

Registry catalogue() {
  Registry registry;
  addNoticeStates(registry);
  addControlStates(registry);
  addHelperCardStates(registry);
  addMainWindowStates(registry);
  addSettingsKitStates(registry);
  addIllustrationStates(registry);
  addUpdateButtonStates(registry);
  addRingStates(registry);
  addOnboardingStates(registry);
  addHomeStates(registry);
  addSettingsWindowStates(registry);
  addHomeLayoutStates(registry);
  addSidebarStates(registry);
  addSignInStates(registry);
  addPlanMeterStates(registry);
  addHomeLookStates(registry);
  addLocationMarkStates(registry);
  addPickerGlyphStates(registry);
  addPanelLocationStates(registry);
  addDetailsStates(registry);
  addShieldStates(registry);
  addDevicesStates(registry);
  addAccountStates(registry);
  addStageStates(registry);
  addHomeColumnStates(registry);
  addChoiceScreenStates(registry);
  addPlanStates(registry);
  addMenuStates(registry);
  addPanelStates(registry);
  addSettingsListStates(registry);
  addAboutStates(registry);
  return registry;
}

}  // namespace screenshots
