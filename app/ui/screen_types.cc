/*
 * Binds the C++ classes behind the screens to the names QML uses for them, all in one module at
 * version 1.0. Most are creatable types; one is a singleton built per engine and one is anonymous.
 * It sits above the separate screen areas, so it includes all their headers and they need not know
 * of each other.
 */
#include "ui/screen_types.h"

#include <QQmlEngine>

#include "core/compat.h"
#include "ui/account/devices_screen.h"
#include "ui/account/shield_screen.h"
#include "ui/common/text_run.h"
#include "ui/onboarding/mac_onboarding.h"
#include "ui/onboarding/privacy_screen.h"
#include "ui/plan/device_bar.h"
#include "ui/plan/plan_dashboard.h"
#include "ui/settings/about_screen.h"
#include "ui/settings/account_header.h"
#include "ui/settings/account_pane.h"
#include "ui/settings/choice_screens.h"
#include "ui/settings/connection_pane.h"
#include "ui/settings/general_pane.h"
#include "ui/settings/licences_screen.h"
#include "ui/settings/server_type_rules.h"
#include "ui/settings/settings_list.h"
#include "ui/settings/sign_out_sheet.h"
#include "ui/signin/account_screens.h"
#include "ui/signin/sign_in_field.h"
#include "ui/signin/sign_in_flow.h"
#include "ui/stage/stage_view.h"
#include "ui/update/update_screen.h"

namespace ui {

void registerScreens() {
  // Shared by the registrations below, so that a view finds them through a single import.
  constexpr const char* kUri = "Tolvo.Screens";
  qmlRegisterType<PrivacyScreen>(kUri, 1, 0, "PrivacyScreen");
  // The update screen registers through its own function, so its names are not in this list.
  registerUpdateScreen();
  qmlRegisterType<SignInFlow>(kUri, 1, 0, "SignInFlow");
  qmlRegisterType<SignInFieldStyle>(kUri, 1, 0, "SignInFieldStyle");
  qmlRegisterType<TextRun>(kUri, 1, 0, "TextRun");
  qmlRegisterType<DevicesScreen>(kUri, 1, 0, "DevicesScreen");
  qmlRegisterType<ShieldScreen>(kUri, 1, 0, "ShieldScreen");
  qmlRegisterType<PlanDashboardScreen>(kUri, 1, 0, "PlanDashboardScreen");
  qmlRegisterType<DeviceBar>(kUri, 1, 0, "DeviceBar");
  qmlRegisterType<AboutScreen>(kUri, 1, 0, "AboutScreen");
  qmlRegisterType<LicencesScreen>(kUri, 1, 0, "LicencesScreen");
  qmlRegisterType<ShieldReportForm>(kUri, 1, 0, "ShieldReportForm");
  qmlRegisterType<BlockedSignOut>(kUri, 1, 0, "BlockedSignOut");
  qmlRegisterType<DeviceCodeFlow>(kUri, 1, 0, "DeviceCodeFlow");
  qmlRegisterType<PasswordFlow>(kUri, 1, 0, "PasswordFlow");
  qmlRegisterType<MacOnboardingPager>(kUri, 1, 0, "MacOnboardingPager");
  // The lambda captures nothing and returns a fresh object, because the engine that asks for the
  // singleton takes ownership and deletes it. Returning a shared object here would have it deleted
  // with the first engine.
  qmlRegisterSingletonType<StageFrameObject>(
      kUri, 1, 0, "StageFrame",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new StageFrameObject(); });
  qmlRegisterType<ChoiceScreen>(kUri, 1, 0, "ChoiceScreen");
  qmlRegisterType<ServerTypeRules>(kUri, 1, 0, "ServerTypeRules");
  qmlRegisterType<DeleteAccountFlow>(kUri, 1, 0, "DeleteAccountFlow");
  qmlRegisterType<DeviceLimitScreen>(kUri, 1, 0, "DeviceLimitScreen");
  qmlRegisterType<SettingsList>(kUri, 1, 0, "SettingsList");
  qmlRegisterType<SettingsHeader>(kUri, 1, 0, "SettingsHeader");
  qmlRegisterType<SignOutFlow>(kUri, 1, 0, "SignOutFlow");
  // The QML name differs from the class name for these three panes: a view writes
  // ConnectionPaneState to get a ConnectionPane. Search for both names when renaming either.
  qmlRegisterType<ConnectionPane>(kUri, 1, 0, "ConnectionPaneState");
  qmlRegisterType<GeneralPane>(kUri, 1, 0, "GeneralPaneState");
  qmlRegisterType<AccountPane>(kUri, 1, 0, "AccountPaneState");
  // Lets a property of this type be read from QML without making the type creatable there.
  qmlRegisterAnonymousType<core::LoginItem>(kUri, 1);
}

}  // namespace ui
