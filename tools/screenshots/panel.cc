// Fixture states of the menu-bar panel's pieces: its rows, with and without shortcut text
// and with a fill of their own, its buttons and its divider.
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

void addPanelStates(Registry& r) {
  State pieces{u"PanelPieces"_s, u"default"_s, uR"(Column {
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
