/*
 * Holds the privacy disclosure and runs it in two modes: a read-only page, and one where accept()
 * and notNow() act. The texts live as keys in one shared table, which sections() turns into maps
 * for QML. The mode flag picks both titles and turns both answers into no-ops when read-only.
 * Whatever depends on the account or the web address is read from the model at the time of the
 * call, with a fallback when there is no model. registerScreens() gives the screens' classes their
 * QML names and touches no instance.
 */
#include "ui/privacy_screen.h"

#include <QQmlEngine>

#include "core/compat.h"
#include "model/app_model.h"
#include "ui/about_screen.h"
#include "ui/account_header.h"
#include "ui/account_pane.h"
#include "ui/account_screens.h"
#include "ui/choice_screens.h"
#include "ui/connection_pane.h"
#include "ui/device_bar.h"
#include "ui/devices_screen.h"
#include "ui/general_pane.h"
#include "ui/licences_screen.h"
#include "ui/mac_onboarding.h"
#include "ui/model_changes.h"
#include "ui/plan_dashboard.h"
#include "ui/server_type_rules.h"
#include "ui/settings_list.h"
#include "ui/shield_screen.h"
#include "ui/sign_in_field.h"
#include "ui/sign_in_flow.h"
#include "ui/sign_out_sheet.h"
#include "ui/stage_view.h"
#include "ui/text_run.h"
#include "ui/update_screen.h"

using namespace Qt::StringLiterals;

namespace ui {

// Joins the two texts as they are, so a base that ends in a slash keeps it and the path gets two.
// Strict mode rejects malformed text instead of repairing it, and that rejection is what becomes
// nullopt.
std::optional<QUrl> privacyPolicyURL(const QString& webURL) {
  const QUrl url(webURL + u"/privacy"_s, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

const QList<PrivacySection>& privacySections() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid. It holds keys and not translated text, so a change of language does not make it stale.
  static const QList<PrivacySection> sections{
      {u"privacy.collect.title"_s,
       {{.icon = u"envelope"_s, .key = u"privacy.collect.email"_s},
        {.icon = u"laptopcomputer"_s, .key = u"privacy.collect.device"_s},
        {.icon = u"chart.bar"_s, .key = u"privacy.collect.usage"_s},
        {.icon = u"antenna.radiowaves.left.and.right"_s, .key = u"privacy.collect.reports"_s},
        {.icon = u"globe"_s, .key = u"privacy.collect.ip"_s}}},
      {u"privacy.not.title"_s, {{.icon = u"eye.slash"_s, .key = u"privacy.not.body"_s}}},
      {u"shield.title"_s, {{.icon = u"checkmark.shield"_s, .key = u"privacy.shield.body"_s}}},
  };
  return sections;
}

void registerScreens() {
  // The strings passed with this URI are what QML files import and instantiate; changing one
  // breaks those files when they load, not when this compiles.
  constexpr const char* kUri = "Tolvo.Screens";
  qmlRegisterType<PrivacyScreen>(kUri, 1, 0, "PrivacyScreen");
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
  // The factory runs once for each engine that uses the singleton, and that engine owns the object
  // returned, hence a new one each time.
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
  // This and the next two are known to QML with a State suffix that their C++ classes lack.
  qmlRegisterType<ConnectionPane>(kUri, 1, 0, "ConnectionPaneState");
  qmlRegisterType<GeneralPane>(kUri, 1, 0, "GeneralPaneState");
  qmlRegisterType<AccountPane>(kUri, 1, 0, "AccountPaneState");
  // No QML name: views can use a LoginItem they are handed but cannot create one.
  qmlRegisterAnonymousType<core::LoginItem>(kUri, 1);
}

void PrivacyScreen::setReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  // Set before refresh(), so that anything re-read because of it sees the new mode.
  readOnly_ = readOnly;
  refresh();
}

QString PrivacyScreen::titleKey() const {
  // The "updated" wording needs all three: the answering mode, a model and a signed-in user.
  // Otherwise the plain title is used.
  if (!readOnly_ && model() && model()->user()) return u"privacy.updated.title"_s;
  return u"privacy.title"_s;
}

QString PrivacyScreen::windowTitleKey() const {
  return readOnly_ ? u"about.disclosure"_s : u"app.name"_s;
}

QVariantList PrivacyScreen::sections() {
  QVariantList out;
  for (const PrivacySection& section : privacySections()) {
    QVariantList rows;
    for (const PrivacyRow& row : section.rows)
      rows.push_back(QVariantMap{{u"icon"_s, row.icon}, {u"key"_s, row.key}});
    // The rows are nested as a list inside the section's map, so a view walks sections first and
    // then each section's rows.
    out.push_back(QVariantMap{{u"titleKey"_s, section.titleKey}, {u"rows"_s, rows}});
  }
  return out;
}

void PrivacyScreen::notNow() {
  // The first decline sticks: a second one returns here without another refresh.
  if (readOnly_ || declined_) return;
  declined_ = true;
  refresh();
}

void PrivacyScreen::accept() {
  // A previous notNow() is not checked, so accepting after declining still reaches the model.
  if (readOnly_ || !model()) return;
  model()->acceptPrivacy();
}

bool PrivacyScreen::openPolicy() const {
  if (!model()) return false;
  const std::optional<QUrl> url = privacyPolicyURL(model()->webURL());
  // The left side is tested first, so an address that did not parse is never dereferenced and
  // gives false; otherwise the answer is the opener's.
  return url && core::UIApplication::shared().open(*url);
}

void PrivacyScreen::connectModel(model::AppModel& app, QObject& scope) {
  followUnnamedChanges(app, scope, *this);
}

}  // namespace ui
