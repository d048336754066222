// The isometric illustration of the pulse look, compact beside its labels when `small`, else
// the crate above them: the crate, the two versions and the ruler on a gridded card that takes
// the full width offered. The screen root hands down the clock's start, whether the new
// version has arrived, whether motion is paused, and the two versions. Decoration only.
import QtQuick
import Tolvo.Design
import Tolvo.Illustration
import Tolvo.Ui

Item {
    id: root

    property bool small: false
    property string oldVersion
    property string newVersion
    property date updateStart
    property bool updateArrived: false
    property bool motionPaused: false

    readonly property real contentWidth: small ? 16 + crate.width + 16 + 204 + 16
                                               : 20 + 300 + 20
    // The compact layout puts the crate at the reading side's start.
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property real contentLeft: (width - contentWidth) / 2

    implicitWidth: contentWidth
    implicitHeight: small ? Math.max(164, crate.height)
                          : 12 + crate.height + labels.height + 6 + ruler.height + 20
    Accessible.ignored: true

    HCard {
        anchors.fill: parent
        small: root.small
    }

    HCrate {
        id: crate
        small: root.small
        width: implicitWidth
        height: implicitHeight
        x: !root.small ? (root.width - width) / 2
                       : root.contentLeft + (root.mirrored ? 16 + texts.w + 16 : 16)
        y: root.small ? (root.height - height) / 2 : 12
        updateStart: root.updateStart
        updateArrived: root.updateArrived
        motionPaused: root.motionPaused
        oldVersion: root.oldVersion
        newVersion: root.newVersion
    }

    Column {
        id: texts
        readonly property real w: root.small ? 204 : 300
        x: !root.small ? (root.width - w) / 2
                       : root.contentLeft + (root.mirrored ? 16 : 16 + crate.width + 16)
        y: root.small ? (root.height - height) / 2 : crate.y + crate.height
        width: w
        spacing: root.small ? 2 : 0

        // The versions, old on the reading side's start (only when it differs), new at the
        // end; one line, shrunk down to 0.6 when too long.
        Item {
            id: labels
            width: texts.w
            height: versions.implicitHeight + (root.small ? 0 : 6)

            Row {
                id: versions
                readonly property real fit: implicitWidth > 0
                    ? Math.max(0.6, Math.min(1, labels.width / implicitWidth)) : 1
                anchors.left: parent.left
                width: labels.width / fit
                scale: fit
                transformOrigin: LayoutMirroring.enabled ? Item.TopRight : Item.TopLeft
                spacing: 0

                UText {
                    id: oldText
                    visible: root.oldVersion !== root.newVersion
                    text: L.ltr(root.oldVersion)
                    base: 12
                    line: 16
                    mono: true
                    color: P.textTertiary
                    elide: Text.ElideRight
                }
                Item {
                    width: Math.max(4, versions.width - (oldText.visible ? oldText.implicitWidth : 0)
                                       - newText.implicitWidth)
                    height: 1
                }
                UText {
                    id: newText
                    text: L.ltr(root.newVersion)
                    base: 12
                    line: 16
                    mono: true
                    weight: Font.DemiBold
                    color: P.accentText
                }
            }
        }

        HRuler {
            id: ruler
            small: root.small
            width: implicitWidth
            height: implicitHeight
            updateStart: root.updateStart
            updateArrived: root.updateArrived
            motionPaused: root.motionPaused
        }
    }
}
