// The instrument illustration of the signal look: the card, or the strip when `small`. The
// screen root hands down the clock's start, whether the new version has arrived, whether
// motion is paused, and the two versions. Decoration only.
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

    readonly property bool versionsDiffer: oldVersion !== newVersion

    implicitWidth: small ? 320 : 360
    implicitHeight: small ? strip.implicitHeight : card.implicitHeight

    IStrip {
        id: strip
        visible: root.small
        anchors.fill: parent
        updateStart: root.updateStart
        updateArrived: root.updateArrived
        motionPaused: root.motionPaused
        oldVersion: root.oldVersion
        newVersion: root.newVersion
    }

    Rectangle {
        id: card
        visible: !root.small
        width: root.width
        implicitHeight: column.implicitHeight + 28
        color: P.surface
        radius: 10
        border.color: P.border
        border.width: 1

        Column {
            id: column
            x: 14
            y: 14
            width: card.width - 28
            spacing: 12

            Item {
                id: firstRow
                width: column.width
                height: Math.max(readout.height, texts.height)

                IReadout {
                    id: readout
                    anchors.left: parent.left
                    // A version shown as text may reach into the card's margin.
                    anchors.leftMargin: -overhang
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    small: false
                    row: firstRow.width
                    updateStart: root.updateStart
                    updateArrived: root.updateArrived
                    motionPaused: root.motionPaused
                    oldVersion: root.oldVersion
                    newVersion: root.newVersion
                }

                Row {
                    id: texts
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    // The switch from old to new, on the readout's clock.
                    readonly property real switched: Instrument.switchValue(readout.t, readout.rm, root.updateArrived, 0)

                    UText {
                        visible: root.versionsDiffer
                        anchors.verticalCenter: parent.verticalCenter
                        text: L.ltr(root.oldVersion)
                        base: 13
                        line: 18
                        mono: true
                        color: P.textSecondary
                        font.strikeout: true
                    }

                    IArrow {
                        visible: root.versionsDiffer
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 12
                        updateStart: root.updateStart
                        motionPaused: true
                    }

                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(before.implicitWidth, after.implicitWidth)
                        height: Math.max(before.implicitHeight, after.implicitHeight)

                        UText {
                            id: before
                            anchors.centerIn: parent
                            text: L.ltr(root.newVersion)
                            base: 13
                            line: 18
                            mono: true
                            weight: Font.Medium
                            color: P.textSecondary
                            opacity: 1 - texts.switched
                        }
                        UText {
                            id: after
                            anchors.centerIn: parent
                            text: L.ltr(root.newVersion)
                            base: 13
                            line: 18
                            mono: true
                            weight: Font.Medium
                            color: P.accent
                            opacity: texts.switched
                        }
                    }
                }
            }

            IScope {
                width: column.width
                height: width / 2.421875
                updateStart: root.updateStart
                updateArrived: root.updateArrived
                motionPaused: root.motionPaused
                oldVersion: root.oldVersion
                newVersion: root.newVersion
            }
        }
    }
}
