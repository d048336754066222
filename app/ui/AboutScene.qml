// The About dialog: one small window for the whole run, shown or brought forward by the
// scenes, with the version of `commands`.
import QtQuick
import Tolvo.Design

Window {
    id: scene

    property QtObject scenes: null
    property QtObject commands: null

    title: L.t("settings.about")
    flags: Qt.Dialog
    width: panel.implicitWidth
    height: panel.implicitHeight
    minimumWidth: panel.implicitWidth
    minimumHeight: panel.implicitHeight
    maximumWidth: panel.implicitWidth
    maximumHeight: panel.implicitHeight
    color: P.bg

    AboutPanel {
        id: panel
        anchors.fill: parent
        versionText: scene.commands ? scene.commands.versionText : ""
    }
}
