// A dashed card for one free device slot: how to fill it, and the slot's label.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

SettingsCard {
    id: root

    // Already localised; shown as plain text.
    property string slotLabel
    property string body
    readonly property bool largeType: Typography.accessibilitySize

    dashed: true
    Accessible.role: Accessible.StaticText
    Accessible.name: [slotLabel, L.t("devices.freeSlot"), body].join(", ")

    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(56, row.implicitHeight + 20)

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            SettingsIconTile {
                icon: "plus"
                size: 32
                color: P.textSecondary
                dashed: true
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                DeviceSlotLabel {
                    objectName: "slotAbove"
                    visible: root.largeType
                    text: root.slotLabel
                }
                VxText {
                    Layout.fillWidth: true
                    text: L.t("devices.freeSlot")
                    typeStyle: "callout"
                    weight: Font.DemiBold
                    color: P.text
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                VxText {
                    objectName: "body"
                    Layout.fillWidth: true
                    text: root.body
                    typeStyle: "caption"
                    weight: Font.Normal
                    color: P.textSecondary
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }

            DeviceSlotLabel {
                objectName: "slotEnd"
                visible: !root.largeType
                text: root.slotLabel
            }
        }
    }
}
