// The menu-bar panel's window: frameless, a tool window as big as the panel, shown and
// placed by the scenes. It closes when it loses the focus. Its content is built afresh each
// time it opens.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Panel

Window {
    id: scene

    flags: Qt.Tool | Qt.FramelessWindowHint
    title: L.t("app.name")
    width: 300
    height: Math.max(1, content.item ? content.item.implicitHeight : 1)
    color: P.bg

    onActiveChanged: if (!active && visible) close()

    Loader {
        id: content
        objectName: "content"
        width: parent.width
        active: scene.visible
        sourceComponent: MenuBarPanel {
            controller: PanelController {
                model: AppModel
            }
        }
    }
}
