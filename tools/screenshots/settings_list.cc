// Fixture states of the settings list (with and without the automatic server type, the
// direct-sites row of "IR", rows at an accessibility size, the theme locked under the signal
// look), its account header (serving with both meters, on hold, no plan) and the sign-out
// sheet (idle, the option on, signing out).
#include "app/model/fakes.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

core::User anna() {
  core::User u = model::testing::someUser();
  u.email = u"anna.karimi@example.com"_s;
  u.hasPassword = true;
  return u;
}

core::Entitlement pro(bool serving, const QString& status) {
  core::Entitlement e = model::testing::servingEntitlement(serving);
  e.status = status;
  core::Plan plan;
  plan.name.en = u"Pro"_s;
  plan.name.fa = u"حرفه‌ای"_s;
  plan.stealthAllowanceBytes = 50'000'000'000;
  e.plan = plan;
  e.autoRenew = true;
  e.periodEnd = e.serverTime.addDays(24);
  e.cycleEnd = e.serverTime.addDays(9);
  e.deviceLimit = 5;
  e.devicesUsed = 2;
  e.normal.fairUseBytes = 200'000'000'000;
  e.normal.usedBytes = 64'300'000'000;
  e.stealth.allowanceBytes = 50'000'000'000;
  e.stealth.usedBytes = 12'500'000'000;
  e.stealth.remainingBytes = 37'500'000'000;
  return e;
}

void signedIn(Fixture& f, bool autoOn) {
  core::Entitlement e = pro(true, u"active"_s);
  if (autoOn) e.features = core::Features{true};
  f.model.setUser(anna());
  f.model.setEntitlement(e);
}

State list(const QString& name, std::function<void(Fixture&)> setUp) {
  State s{u"SettingsView"_s, name, u"SettingsView { anchors.fill: parent }"_s};
  s.width = 560;
  s.height = 2300;
  s.setUp = std::move(setUp);
  return s;
}

State header(const QString& name, std::function<void(Fixture&)> setUp) {
  State s{u"SettingsAccountHeader"_s, name, u"SettingsAccountHeader { width: parent.width }"_s};
  s.width = 560;
  s.setUp = std::move(setUp);
  return s;
}

// The sheet opened once its frame is in the window, over a frame of its own size.
State sheet(const QString& name, const QString& qml) {
  State s{u"SignOutSheet"_s, name, qml};
  s.width = 420 + 32;
  s.height = 300 + 32;
  s.setUp = [](Fixture& f) {
    f.model.setUser(anna());
    f.model.setDeviceID(u"dev-1"_s);
  };
  return s;
}

State opened(const QString& name, const QString& then) {
  return sheet(name,
               uR"(SignOutSheet {
    id: sheet
    Component.onCompleted: Qt.callLater(() => {
        sheet.open()
%1
    })
})"_s.arg(then));
}

}  // namespace

void addSettingsListStates(Registry& r) {
  r.add(list(u"autoOn"_s, [](Fixture& f) {
    signedIn(f, true);
    f.model.setServerType(model::ServerType::automatic);
    f.model.setProtocolPref(u"vless-reality"_s);
  }));
  r.add(list(u"stealthSwitchIR"_s, [](Fixture& f) {
    signedIn(f, false);
    f.model.setClientCountry(u"IR"_s);
    f.model.setKillSwitch(true);
    f.model.setDirectSites(true);
    f.model.setStealthOn(true);
  }));
  r.add(list(u"rowsAtAccessibilitySize"_s, [](Fixture& f) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility2);
    signedIn(f, true);
  }));
  r.add(list(u"themeLocked"_s, [](Fixture& f) {
    design::Look::shared().setStyle(design::AppStyle::signal);
    signedIn(f, false);
  }));
  r.add(list(u"themeLockedRows"_s, [](Fixture& f) {
    design::Look::shared().setStyle(design::AppStyle::signal);
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::xxLarge);
    signedIn(f, false);
  }));

  r.add(header(u"servingWithMeters"_s, [](Fixture& f) {
    signedIn(f, false);
    f.model.setStealthOn(true);
  }));
  r.add(header(u"onHold"_s, [](Fixture& f) {
    f.model.setUser(anna());
    core::Entitlement e = pro(false, u"on_hold"_s);
    e.autoRenew = false;
    f.model.setEntitlement(e);
  }));
  r.add(header(u"noPlan"_s, [](Fixture& f) { f.model.setUser(anna()); }));
  r.add(header(u"factsInAColumn"_s, [](Fixture& f) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility1);
    signedIn(f, false);
  }));
  r.add(header(u"noUser"_s, [](Fixture&) {}));

  r.add(opened(u"idle"_s, {}));
  r.add(opened(u"optionOn"_s, u"        sheet.flow.flip()"_s));
  // A sign-out ends before the picture is taken: the page is shown over a state held busy.
  r.add(sheet(u"busy"_s,
              uR"(Rectangle {
    width: 420
    height: 300
    color: P.bg
    radius: Look.signal ? 8 : 14
    border.color: P.border
    clip: true
    SignOutSheet.Page {
        anchors.fill: parent
        flow: QtObject {
            property bool alsoRemove: true
            property bool busy: true
        }
    }
})"_s));
}

}  // namespace screenshots
