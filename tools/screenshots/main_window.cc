// Fixture states of the main window's frame: its content, each sheet, an alert and a
// toast over a sheet.
#include "core/l10n.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// Builds states of one shared size from a QML snippet and a setUp function that changes the
// fixture's model. main supplies the plain MainWindow snippet, and sheet adds a setUp that opens
// one sheet; the gate passes QML of its own, with a stand-alone frame object in place of the real
// one.
State window(const QString& name, const QString& qml, std::function<void(Fixture&)> setUp) {
  State s{u"MainWindow"_s, name, qml};
  s.width = 940 + 32;
  s.height = 680 + 32;
  s.setUp = std::move(setUp);
  return s;
}

State main(const QString& name, std::function<void(Fixture&)> setUp) {
  return window(name, u"MainWindow { anchors.fill: parent }"_s, std::move(setUp));
}

void signedOut(Fixture& f) {
  // nullopt leaves the alert without a body, and the button's action is empty, so pressing it runs
  // no code of the fixture's.
  f.model.setAlert(model::AlertInfo(core::L(u"error.SESSION_REVOKED.title"_s), std::nullopt,
                                    {{core::L(u"common.ok"_s), false, [] {}}}));
}

State sheet(const QString& name, model::SheetKind kind) {
  // kind is captured by value because the function runs after sheet has returned.
  return main(name, [kind](Fixture& f) { f.model.setSheet(kind); });
}

}  // namespace

void addMainWindowStates(Registry& r) {
  r.add(main(u"stageWithToast"_s,
             [](Fixture& f) { f.model.setToastText(core::L(u"common.close"_s)); }));
  // The gate as the frame chooses it, with an alert over it (alerts still show there).
  r.add(window(u"gateWithAlert"_s,
               uR"(AlertHost {
    anchors.fill: parent
    model: AppModel
    active: true
    MainContent {
        anchors.fill: parent
        frame: QtObject {
            property string content: "updateRequired"
            property int stage: 0
            property bool osTooOld: false
        }
    }
})"_s,
               signedOut));
  r.add(sheet(u"details"_s, model::SheetKind::details));
  r.add(sheet(u"deviceLimit"_s, model::SheetKind::deviceLimit));
  r.add(sheet(u"update"_s, model::SheetKind::update));
  r.add(sheet(u"whatsNew"_s, model::SheetKind::whatsNew));
  r.add(main(u"alertOnSheet"_s, [](Fixture& f) {
    // A state holds a single setUp, so the sheet and the alert are both set here instead of going
    // through sheet().
    f.model.setSheet(model::SheetKind::deviceLimit);
    signedOut(f);
  }));
  r.add(main(u"toastOnSheet"_s, [](Fixture& f) {
    f.model.setSheet(model::SheetKind::details);
    f.model.setToastText(core::L(u"common.close"_s));
  }));
}

}  // namespace screenshots
