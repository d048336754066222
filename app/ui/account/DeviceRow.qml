// One device as the device pages show it: its icon, its name with the this-device tag, its
// kind and when it was last seen, and its slot; one accessibility element.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // A row from the view-model: {id, symbol, name, thisDevice, status, slot}.
    property var face: ({})
    readonly property bool hasSlot: (face.slot ?? "") !== ""
    readonly property bool largeType: Typography.accessibilitySize

    Layout.fillWidth: true
    implicitWidth: 16 + row.implicitWidth + 16
    implicitHeight: Math.max(56, row.implicitHeight + 20)
    Accessible.role: Accessible.StaticText
    Accessible.name: [face.slot ?? "", face.name ?? "", face.thisDevice ? L.t("devices.thisDevice") : "",
        face.status ?? ""].filter(t => t !== "").join(", ")

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        SettingsIconTile {
            objectName: "tile"
            icon: root.face.symbol ?? ""
            size: 32
            color: P.text
            fill: "transparent"
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            DeviceSlotLabel {
                objectName: "slotAbove"
                visible: root.hasSlot && root.largeType
                text: root.face.slot ?? ""
            }

            // The name and the tag side by side while both fit, else one under the other;
            // the tag is never cut.
            Item {
                id: nameLine
                readonly property bool fits: name.implicitWidth + 8 + tag.implicitWidth <= width

                Layout.fillWidth: true
                implicitWidth: name.implicitWidth + (tag.visible ? 8 + tag.implicitWidth : 0)
                implicitHeight: !tag.visible ? name.height
                                : fits ? Math.max(name.height, tag.height)
                                       : name.height + 2 + tag.height

                VxText {
                    id: name
                    objectName: "name"
                    anchors.left: parent.left
                    anchors.verticalCenter: nameLine.fits && tag.visible ? parent.verticalCenter : undefined
                    width: Math.min(implicitWidth, nameLine.width)
                    text: root.face.name ?? ""
                    typeStyle: "callout"
                    weight: Font.DemiBold
                    color: P.text
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }

                Rectangle {
                    id: tag
                    objectName: "tag"
                    visible: root.face.thisDevice === true
                    anchors.left: nameLine.fits ? name.right : parent.left
                    anchors.leftMargin: nameLine.fits ? 8 : 0
                    anchors.verticalCenter: nameLine.fits ? parent.verticalCenter : undefined
                    anchors.top: nameLine.fits ? undefined : name.bottom
                    anchors.topMargin: nameLine.fits ? 0 : 2
                    implicitWidth: tagText.implicitWidth + 12
                    implicitHeight: tagText.implicitHeight + 2
                    width: implicitWidth
                    height: implicitHeight
                    radius: Look.signal ? 3 : 6
                    color: Look.signal ? P.accentSoft : P.surfaceAlt

                    VxText {
                        id: tagText
                        anchors.centerIn: parent
                        text: L.t("devices.thisDevice")
                        typeStyle: "caption"
                        weight: Font.DemiBold
                        color: Look.signal ? P.accentText : P.text
                        Accessible.ignored: true
                    }
                }
            }

            VxText {
                objectName: "status"
                Layout.fillWidth: true
                text: root.face.status ?? ""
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
            visible: root.hasSlot && !root.largeType
            text: root.face.slot ?? ""
        }
    }
}
