// The install stage's card: why the daemon is needed, what stands in the way, and the
// install button where installing can help.
import QtQuick
import Tolvo.Design
import Tolvo.Cards
import Tolvo.Ui

OnboardingStatusPage {
    id: root

    readonly property alias model: cardModel

    HelperInstallModel {
        id: cardModel
    }

    // At the leading edge: anchors follow the reading direction, a column's x does not.
    Item {
        width: parent.width
        height: tile.height

        OnboardingIconTile {
            id: tile
            objectName: "tile"
            anchors.left: parent.left
            symbol: "lock.shield"
            fg: P.accentText
            bg: P.accentSoft
        }
    }

    Item { width: 1; height: 24 }

    VxText {
        objectName: "title"
        width: parent.width
        text: L.t("mac.helper.install.title")
        typeStyle: "title2"
        weight: Font.DemiBold
        color: P.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    Item { width: 1; height: 12 }

    VxText {
        objectName: "bodyText"
        width: parent.width
        text: L.t(cardModel.bodyKey)
        typeStyle: "callout"
        color: P.textSecondary
        wrapMode: Text.Wrap
    }

    actions: [
        VxButton {
            objectName: "install"
            visible: cardModel.offersButton
            width: parent ? parent.width : implicitWidth
            title: L.t("mac.helper.install.action")
            loading: cardModel.loading
            onClicked: cardModel.install()
        },
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: cardModel.offersButton && !cardModel.loading
            onActivated: cardModel.install()
        }
    ]
}
