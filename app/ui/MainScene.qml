// The main window: one window for the whole run, shown or brought forward by the scenes,
// titled with the application's name, with the application's menu bar over its content.
// Its content is there only while the window is open; the menu bar, and so its shortcuts,
// stay.
import QtQuick
import Tolvo.Commands
import Tolvo.Design
import Tolvo.Model

Window {
    id: scene

    title: L.t("app.name")
    width: 940
    height: 680 + menus.height
    minimumWidth: 820
    minimumHeight: 600 + menus.height
    color: P.bg

    AppMenuBar {
        id: menus
        anchors.left: parent.left
        anchors.right: parent.right
        height: implicitHeight
        commands: AppCommands {
            model: AppModel
        }
    }

    Loader {
        objectName: "content"
        anchors.top: menus.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: scene.visible
        sourceComponent: MainWindow {}
    }
}
