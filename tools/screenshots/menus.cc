// Fixture states of the main window's menu bar, closed and with each menu open, of the
// controls' own pop-up menus open, and of the About dialog.
#include "model/app_model.h"
#include "screenshots/registry.h"

#include "app/model/fakes.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// Signed in at home, every command available.
void atHome(Fixture& f) {
  f.model.setOnboarded(true);
  f.model.setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  auto user = model::testing::someUser();
  user.privacyAcceptedVersion = model::kCurrentPrivacyVersion;
  f.model.setUser(user);
  f.model.setVpnExplained(true);
  f.model.setEntitlement(model::testing::servingEntitlement());
}

// The bar with the menu at `index` open (none below 0), in a frame tall enough for it.
State bar(const QString& name, int index, std::function<void(Fixture&)> setUp) {
  State s{u"AppMenuBar"_s, name,
          uR"(AppMenuBar {
    id: bar
    width: parent.width
    commands: AppCommands { model: AppModel }
    Component.onCompleted: if (%1 >= 0) Qt.callLater(() => bar.itemAt(%1).triggered())
})"_s.arg(index)};
  s.width = 560;
  s.height = index < 0 ? 0 : 240;
  s.setUp = std::move(setUp);
  return s;
}

}  // namespace

void addMenuStates(Registry& r) {
  r.add(bar(u"closed"_s, -1, atHome));
  r.add(bar(u"application"_s, 0, atHome));
  r.add(bar(u"edit"_s, 1, atHome));
  r.add(bar(u"connection"_s, 2, atHome));
  r.add(bar(u"connectionConnected"_s, 2, [](Fixture& f) {
    atHome(f);
    f.model.setConn(model::Conn::connected());
  }));
  // Before sign-in Find, Connect and Refresh are disabled.
  r.add(bar(u"connectionSignedOut"_s, 2, nullptr));
  r.add(bar(u"help"_s, 3, atHome));

  // A pop-up button's menu, open under it: the languages, the current one checked.
  State popUp{u"MacPopUpButton"_s, u"open"_s,
              uR"(Item {
    width: parent.width
    height: 200
    MacPopUpButton {
        id: button
        label: L.t("settings.language")
        options: [{ id: "en", title: "English" }, { id: "fa", title: "فارسی" },
                  { id: "ru", title: "Русский" }, { id: "ar", title: "العربية" }]
        current: "fa"
        Component.onCompleted: Qt.callLater(() => button.clicked())
    }
})"_s};
  popUp.width = 300;
  popUp.setUp = atHome;
  r.add(popUp);

  State about{u"AboutPanel"_s, u"default"_s,
              uR"(AboutPanel {
    width: parent.width
    versionText: commands.versionText
    AppCommands { id: commands }
})"_s};
  about.width = 300 + 32;
  r.add(about);
}

}  // namespace screenshots
