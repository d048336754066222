// Fixture states of the settings window: panes chosen by the route stack or by a click, a
// pushed page with its back button, the server-type screen, the two panes listed before
// home, the sign-out confirmation, and the rows the panes are built from.
#include "app/model/fakes.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using model::Route;

namespace {

void atHome(Fixture& f) {
  f.model.setOnboarded(true);
  f.model.setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  f.model.setUser(model::testing::someUser());
  f.model.setVpnExplained(true);
}

State window(const QString& name, std::function<void(Fixture&)> setUp,
             const QString& qml = u"MacSettingsView { anchors.fill: parent }"_s) {
  State s{u"MacSettingsView"_s, name, qml};
  s.width = 760 + 32;
  s.height = 580 + 32;
  s.setUp = std::move(setUp);
  return s;
}

State routed(const QString& name, QList<Route> path) {
  return window(name, [path](Fixture& f) {
    atHome(f);
    f.model.setPath(path);
  });
}

}  // namespace

void addSettingsWindowStates(Registry& r) {
  r.add(window(u"general"_s, atHome));
  r.add(routed(u"plan"_s, {Route::usage}));
  r.add(routed(u"devices"_s, {Route::devices}));
  r.add(routed(u"shield"_s, {Route::shield}));
  r.add(routed(u"about"_s, {Route::about}));
  // A click, as no route selects the account pane without a page.
  r.add(window(u"account"_s, atHome,
               uR"(MacSettingsView {
    anchors.fill: parent
    Component.onCompleted: settings.choose("account")
})"_s));

  // The connection pane by the account's offer and the country, each chosen by a click.
  const auto chosen = [](const QString& pane) {
    return uR"(MacSettingsView {
    anchors.fill: parent
    Component.onCompleted: settings.choose("%1")
})"_s.arg(pane);
  };
  r.add(window(
      u"connection"_s,
      [](Fixture& f) {
        atHome(f);
        f.model.setEntitlement(model::testing::servingEntitlement());
      },
      chosen(u"connection"_s)));
  r.add(window(
      u"connectionAutoIR"_s,
      [](Fixture& f) {
        atHome(f);
        core::Entitlement e = model::testing::servingEntitlement();
        e.features = core::Features{.autoServerType = true};
        f.model.setEntitlement(e);
        f.model.setClientCountry(u"IR"_s);
        f.model.setKillSwitch(true);
        f.model.setProtocolPref(u"vless-reality"_s);
      },
      chosen(u"connection"_s)));
  r.add(window(
      u"connectionIR"_s,
      [](Fixture& f) {
        atHome(f);
        f.model.setEntitlement(model::testing::servingEntitlement());
        f.model.setClientCountry(u"IR"_s);
      },
      chosen(u"connection"_s)));
  // A Persian plan name, a long address cut in the middle, and no password yet.
  r.add(window(
      u"accountLongEmail"_s,
      [](Fixture& f) {
        atHome(f);
        core::User user = model::testing::someUser();
        user.email =
            u"a.very.long.address.for.the.account.pane@subdomain.example-mail-provider.com"_s;
        user.hasPassword = false;
        f.model.setUser(user);
        core::Entitlement e = model::testing::servingEntitlement();
        e.status = u"on_hold"_s;
        e.plan = core::Plan{.id = u"pro"_s,
                            .name = core::LocalizedName{u"Pro"_s, u"حرفه‌ای"_s},
                            .status = u"active"_s};
        f.model.setEntitlement(e);
      },
      chosen(u"account"_s)));
  // No entitlement: no plan, no pill; an administrator gets no device code.
  r.add(window(
      u"accountNoPlan"_s,
      [](Fixture& f) {
        atHome(f);
        core::User user = model::testing::someUser();
        user.role = u"admin"_s;
        user.email = u"<b>x</b>@example.com"_s;
        f.model.setUser(user);
        f.model.setEntitlement(std::nullopt);
      },
      chosen(u"account"_s)));
  // The launch-at-login switch after the desktop refused it: the error under the card.
  State refused{u"GeneralPane"_s, u"loginFailed"_s,
                uR"(GeneralPane {
    width: parent.width
    height: 420
    Component.onCompleted: pane.login.failed = true
})"_s};
  refused.width = 560;
  refused.setUp = atHome;
  r.add(refused);
  r.add(routed(u"disclosurePage"_s, {Route::settings, Route::disclosure}));
  r.add(routed(u"passwordPage"_s, {Route::password}));
  r.add(window(u"serverType"_s, [](Fixture& f) {
    atHome(f);
    core::Entitlement e = model::testing::servingEntitlement();
    e.features = core::Features{.autoServerType = true};
    f.model.setEntitlement(e);
    f.model.setPath({Route::settings});
    f.model.setOpenServerType(true);
  }));
  // The sign-out confirmation over a window: its corners rounded, nothing drawn past them.
  State signOut{u"SignOutSheet"_s, u"open"_s,
                uR"(Item {
    anchors.fill: parent
    SignOutSheet { id: sheet }
    Component.onCompleted: Qt.callLater(() => sheet.open())
})"_s};
  signOut.width = 420 + 2 * 40;
  signOut.height = 300 + 2 * 40;
  signOut.setUp = atHome;
  r.add(signOut);
  // Before home: general and about only; the account page asked for shows nothing.
  r.add(window(u"beforeHome"_s, [](Fixture& f) {
    atHome(f);
    f.model.setUser(std::nullopt);
    f.model.setPath({Route::deviceCode});
  }));

  State rows{u"SettingsRows"_s, u"rows"_s,
             uR"(Column {
    width: parent.width
    spacing: 8
    SettingsCard {
        width: parent.width
        ControlRow {
            title: "about.support"
            note: L.t("settings.section.account")
            MacExternalIcon {}
        }
        SwitchRow {
            title: "settings.onDemand"
            note: L.t("settings.onDemand.body")
            isOn: true
        }
        SwitchRow {
            title: "settings.killSwitch"
            last: true
        }
    }
    Footer {
        width: parent.width
        text: L.t("settings.onDemand.body") + " " + L.t("about.disclosure")
    }
})"_s};
  rows.width = 420;
  r.add(rows);
}

}  // namespace screenshots
