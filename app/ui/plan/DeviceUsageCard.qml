// How the report's traffic divides among the account's devices: the total, a stacked bar and a
// row per device (this computer marked), a rule, then the report's normal, stealth, download
// and upload totals, in a row or, at the accessibility sizes, a column.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Screens
import Tolvo.Ui

PaywallPanel {
    id: root

    // The dashboard's PlanDashboardScreen.
    required property var screen
    readonly property var card: screen.deviceCard
    readonly property var rows: card.rows ?? []

    spacing: 12

    Item {
        id: header
        objectName: "deviceHeader"

        readonly property bool inRow: title.implicitWidth + 8 + total.implicitWidth <= width

        Layout.fillWidth: true
        implicitHeight: Math.max(28, inRow ? Math.max(title.implicitHeight, total.implicitHeight)
                                           : title.implicitHeight + 2 + total.implicitHeight)

        VxText {
            id: title
            objectName: "deviceTitle"
            anchors.left: parent.left
            y: header.inRow ? (parent.height - height) / 2 : 0
            text: L.t("usage.byDevice")
            typeStyle: "headline"
            color: P.text
            Accessible.role: Accessible.Heading
        }
        VxText {
            id: total
            objectName: "deviceTotal"
            // At the trailing edge in the row, under the title in the column.
            anchors.left: parent.left
            anchors.leftMargin: header.inRow ? parent.width - width : 0
            y: header.inRow ? (parent.height - height) / 2 : title.height + 2
            text: root.card.total ?? ""
            typeStyle: "footnote"
            numeric: true
            color: P.textSecondary
        }
    }

    DeviceBar {
        objectName: "deviceBar"
        visible: root.rows.length > 0
        Layout.fillWidth: true
        implicitHeight: Look.signal ? 6 : 10
        radius: Look.signal ? 1 : 5
        mirrored: L.rightToLeft
        widths: root.screen.deviceBarWidths(width)
        colors: {
            const out = [];
            for (let i = 0; i < root.rows.length; ++i) {
                const tone = root.screen.deviceTone(Look.style, i);
                const c = P[tone.token];
                out.push(Qt.rgba(c.r, c.g, c.b, c.a * tone.opacity));
            }
            return out;
        }
        Accessible.ignored: true
    }

    ColumnLayout {
        objectName: "deviceRows"
        visible: root.rows.length > 0
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: root.rows

            delegate: Item {
                id: row

                required property var modelData
                required property int index
                readonly property var tone: root.screen.deviceTone(Look.style, index)
                readonly property real nameRoom: width - 10 - 8 - 8 - bytes.implicitWidth

                objectName: "device" + index
                Layout.fillWidth: true
                implicitHeight: Math.max(name.implicitHeight, bytes.implicitHeight)
                Accessible.role: Accessible.StaticText
                Accessible.name: name.spoken + ", " + modelData.bytes

                Rectangle {
                    objectName: "swatch"
                    anchors.left: parent.left
                    y: Math.max(0, name.firstBaseline - 10)
                    width: 10
                    height: 10
                    radius: Look.signal ? 1 : 3
                    color: P[row.tone.token]
                    opacity: row.tone.opacity
                }

                // The name, and this computer's tag beside it while both fit, else under it.
                Item {
                    id: name

                    readonly property bool inRow: label.implicitWidth + (tag.visible ? 8 + tag.implicitWidth : 0)
                                                  <= row.nameRoom
                    readonly property real firstBaseline: label.baselineOffset
                    readonly property string spoken: label.text + (tag.visible ? ", " + tag.text : "")

                    anchors.left: parent.left
                    anchors.leftMargin: 18
                    width: Math.max(0, row.nameRoom)
                    implicitHeight: inRow || !tag.visible ? label.height : label.height + tag.height

                    VxText {
                        id: label
                        objectName: "name"
                        anchors.left: parent.left
                        width: Math.min(implicitWidth, parent.width)
                        text: row.modelData.name
                        typeStyle: "callout"
                        weight: Font.DemiBold
                        color: P.text
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                    VxText {
                        id: tag
                        objectName: "thisDevice"
                        visible: row.modelData.thisDevice
                        anchors.left: name.inRow ? label.right : parent.left
                        anchors.leftMargin: name.inRow ? 8 : 0
                        anchors.top: name.inRow ? parent.top : label.bottom
                        text: L.t("devices.thisDevice")
                        typeStyle: "callout"
                        color: P.textSecondary
                        Accessible.ignored: true
                    }
                }

                VxText {
                    id: bytes
                    objectName: "bytes"
                    anchors.right: parent.right
                    y: Math.max(0, name.firstBaseline - baselineOffset)
                    text: row.modelData.bytes
                    typeStyle: "callout"
                    weight: Font.DemiBold
                    numeric: true
                    color: P.text
                    Accessible.ignored: true
                }
            }
        }
    }

    Rectangle {
        objectName: "divider"
        Layout.fillWidth: true
        implicitHeight: 1
        color: P.border
    }

    GridLayout {
        objectName: "readouts"
        Layout.fillWidth: true
        columns: Typography.accessibilitySize ? 1 : 4
        columnSpacing: 8
        rowSpacing: 8

        Repeater {
            model: root.card.readouts ?? []

            // An item of no width of its own, so that the value's fit never feeds back into
            // the columns.
            delegate: Item {
                id: readout

                required property var modelData
                required property int index

                objectName: "readout" + index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                implicitHeight: readoutLabel.implicitHeight + 2 + value.implicitHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ", " + modelData.value

                VxText {
                    id: readoutLabel
                    width: parent.width
                    text: readout.modelData.label
                    typeStyle: "caption"
                    color: P.textSecondary
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                // One line that shrinks to 70 percent before it is cut.
                VxFontText {
                    id: value

                    readonly property real fit: Math.max(0.7, Math.min(1, readout.width / Math.max(1, implicitWidth)))

                    y: readoutLabel.implicitHeight + 2
                    width: readout.width / fit
                    scale: fit
                    transformOrigin: L.rightToLeft ? Item.Right : Item.Left
                    x: L.rightToLeft ? readout.width - width : 0
                    text: readout.modelData.value
                    typeStyle: "callout"
                    weight: Font.DemiBold
                    numeric: true
                    color: P.text
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
            }
        }
    }
}
