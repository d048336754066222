// The account-blocked screen: what happened, a mail to support, and the way out, which
// signs out on this device whatever the service answers.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

OnboardingStatusPage {
    id: root

    property QtObject model: AppModel
    readonly property alias signOut: signOut

    BlockedSignOut {
        id: signOut
        model: root.model
    }

    Item {
        width: parent.width
        height: tile.height

        OnboardingIconTile {
            id: tile
            objectName: "tile"
            anchors.left: parent.left
            symbol: "person.crop.circle.badge.exclamationmark"
            fg: P.dangerText
            bg: P.dangerSoft
        }
    }

    Item { width: 1; height: 24 }

    VxText {
        objectName: "title"
        width: parent.width
        text: L.t("error.ACCOUNT_BLOCKED.title")
        typeStyle: "title2"
        color: P.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    Item { width: 1; height: 12 }

    VxText {
        objectName: "bodyText"
        width: parent.width
        text: L.t("error.ACCOUNT_BLOCKED.body")
        typeStyle: "callout"
        color: P.textSecondary
        wrapMode: Text.Wrap
    }

    actions: [
        VxButton {
            objectName: "support"
            width: parent ? parent.width : implicitWidth
            title: L.t("common.contactSupport")
            kind: Design.ButtonKind.primary
            onClicked: signOut.contactSupport()
        },
        VxButton {
            objectName: "signOut"
            width: parent ? parent.width : implicitWidth
            title: L.t("common.signOut")
            kind: Design.ButtonKind.tertiary
            onClicked: signOut.signOut()
        }
    ]
}
