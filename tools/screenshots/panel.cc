// Fixture states of the menu-bar panel and its pieces: the home view connected with its
// readouts, paused, with a banner of each kind and with two actions that stack; its rows,
// with and without shortcut text and with a fill of their own, its buttons and its divider.
#include "design/look.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "screenshots/sample_places.h"
#include "screenshots/sample_plan.h"

#include "app/model/fakes.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

void signedIn(Fixture& f) { model::testing::pastFirstRun(f.model); }

void atHome(Fixture& f) {
  signedIn(f);
  f.model.setEntitlement(samplePlan(f.model.now(), true));
  f.model.setEntitlementAt(f.model.now());
}

void running(Fixture& f) {
  atHome(f);
  f.model.setConnectedAt(f.model.now().addSecs(-754));
  f.model.setUpRate(21'000);
  f.model.setDownRate(1'450'000);
  f.model.setConn(model::Conn::connected());
}

State panel(const QString& name, std::function<void(Fixture&)> setUp, int height = 0) {
  State s{u"MenuBarPanel"_s, name,
          uR"(MenuBarPanel {
    controller: PanelController { model: AppModel }
})"_s};
  s.width = 300 + 32;
  s.height = height;
  s.setUp = std::move(setUp);
  return s;
}

}  // namespace

void addPanelStates(Registry& r) {
  r.add(panel(u"homePulse"_s, [](Fixture& f) {
    atHome(f);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }));
  // The signal look is dark whatever the theme.
  r.add(panel(u"homeSignal"_s, [](Fixture& f) {
    atHome(f);
    f.model.setTheme(u"light"_s);
    design::Look::shared().setStyle(design::AppStyle::signal);
  }));
  for (const bool signal : {false, true}) {
    const QString look = signal ? u"-signal"_s : u"-pulse"_s;
    const auto style = signal ? design::AppStyle::signal : design::AppStyle::pulse;
    r.add(panel(u"connected"_s + look, [style](Fixture& f) {
      running(f);
      design::Look::shared().setStyle(style);
    }));
    // The plan does not allow connecting: the resting mark, and the plan's banner.
    r.add(panel(u"paused"_s + look, [style](Fixture& f) {
      atHome(f);
      core::Entitlement e = samplePlan(f.model.now(), true);
      e.serving = false;
      e.status = u"on_hold"_s;
      f.model.setEntitlement(e);
      design::Look::shared().setStyle(style);
    }));
  }
  // A banner of each kind, in the pulse look.
  const auto failed = [](const QString& code) {
    return [code](Fixture& f) {
      atHome(f);
      design::Look::shared().setStyle(design::AppStyle::pulse);
      f.model.setConn(model::Conn::error(code));
    };
  };
  r.add(panel(u"problemWarning"_s, failed(u"MACHINE_FULL"_s)));
  r.add(panel(u"problemDanger"_s, failed(u"local.SERVER_UNREACHABLE"_s)));
  // The server-type notice, which can be closed.
  r.add(panel(u"problemNeutral"_s, [](Fixture& f) {
    atHome(f);
    design::Look::shared().setStyle(design::AppStyle::pulse);
    f.model.setServerNotice(model::ServerNotice::migrated());
  }));
  // Two actions too wide for one row: the primary above the secondary.
  r.add(panel(u"problemStacked"_s, [](Fixture& f) {
    atHome(f);
    design::Look::shared().setStyle(design::AppStyle::signal);
    f.model.setLocations(
        {samplePlace(u"br-rio"_s, u"BR"_s, u"Rio de Janeiro"_s, u"ریو دو ژانیرو"_s)});
    f.model.setOffer(model::ConnectOffer::connectTo({u"br-rio"_s, u"normal"_s}));
    f.model.setConn(model::Conn::error(u"local.API_UNREACHABLE"_s));
  }));
  r.add(panel(u"signIn"_s, nullptr));
  r.add(panel(u"deleted"_s, [](Fixture& f) { f.model.setDeletion(core::DeletionResult{}); }));
  r.add(panel(u"gate"_s, [](Fixture& f) {
    atHome(f);
    core::AppUpdate update;
    update.channel = u"macos-unsigned"_s;
    update.build = model::testing::ModelBench::kBuild;
    update.status = u"required"_s;
    core::AppRelease release;
    release.version = u"2.0.0"_s;
    release.build = model::testing::ModelBench::kBuild + 1;
    update.latest = release;
    f.model.setAppUpdate(update);
  }));

  State pieces{u"PanelPieces"_s, u"default"_s,
               uR"(Column {
    width: parent.width
    spacing: 8
    Column {
        width: parent.width
        PanelRow { width: parent.width; title: L.t("mac.menu.open") }
        PanelRow { width: parent.width; title: L.t("settings.title"); keys: "Ctrl+," }
        PanelRow { width: parent.width; title: L.t("mac.menu.quit"); keys: "Ctrl+Q" }
    }
    PanelDivider { width: parent.width }
    Item {
        width: parent.width
        height: 28
        PanelRowStyle {
            anchors.fill: parent
            filled: true
            fill: P.accentSoft
        }
        VxText {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 11
            text: L.t("picker.search.placeholder")
            typeStyle: "footnote"
        }
    }
    PanelDivider { width: parent.width }
    Row {
        spacing: 8
        PanelButton { primary: true; text: L.t("common.continue") }
        PanelButton { text: L.t("mac.menu.open") }
    }
})"_s};
  pieces.width = 300 + 32;
  r.add(pieces);
}

}  // namespace screenshots
