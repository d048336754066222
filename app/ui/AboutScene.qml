// The About dialog: one small window for the whole run, shown or brought forward by the
// scenes, with the application's version.
import QtQuick
import Tolvo.Commands
import Tolvo.Design

Window {
    id: scene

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
        versionText: commands.versionText
    }

    AppCommands {
        id: commands
    }
}
