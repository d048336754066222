// The confirmation after the account was deleted; its one button, also on Return, lets
// the window move on.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

OnboardingStatusPage {
    id: root

    property QtObject model: AppModel

    BlockedSignOut {
        id: deleted
        model: root.model
    }

    Item {
        width: parent.width
        height: tile.height

        OnboardingIconTile {
            id: tile
            objectName: "tile"
            anchors.left: parent.left
            symbol: "checkmark"
            fg: P.accentText
            bg: P.accentSoft
        }
    }

    Item { width: 1; height: 24 }

    VxText {
        objectName: "title"
        width: parent.width
        text: L.t("delete.done.title")
        typeStyle: "title2"
        color: P.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    actions: [
        VxButton {
            objectName: "done"
            width: parent ? parent.width : implicitWidth
            title: L.t("common.done")
            kind: Design.ButtonKind.primary
            onClicked: deleted.done()
        },
        Shortcut {
            sequences: ["Return", "Enter"]
            onActivated: deleted.done()
        }
    ]
}
