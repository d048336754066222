// The main window: one window for the whole run, shown or brought forward by the scenes
// (`scenes`), titled with the application's name. Its content is there only while the
// window is open.
import QtQuick
import Tolvo.Design

Window {
    id: scene

    property QtObject scenes: null

    title: L.t("app.name")
    width: 940
    height: 680
    minimumWidth: 820
    minimumHeight: 600
    color: P.bg

    Loader {
        objectName: "content"
        anchors.fill: parent
        active: scene.visible
        sourceComponent: MainWindow {
            onOpenSettings: if (scene.scenes) scene.scenes.openSettings()
        }
    }
}
