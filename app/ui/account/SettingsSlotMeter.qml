// The device-slot meter: max(used, limit) slots sharing the width, the first `used` taken;
// 8-point capsules 6 apart in pulse, 12-point squares joined by connector lines in signal. One
// accessibility element with the "devices.meter.a11y" label.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property int used: 0
    property int limit: 0
    readonly property var meter: SettingsKit.meter(used, limit)
    readonly property bool signal: Look.signal

    Layout.fillWidth: true
    implicitWidth: meter.count * (signal ? 24 : 14)
    implicitHeight: SettingsKit.slotHeight(Look.style)
    Accessible.role: Accessible.Indicator
    Accessible.name: (void L.lang, SettingsKit.meterLabel(used, limit))

    RowLayout {
        anchors.fill: parent
        spacing: SettingsKit.slotSpacing(Look.style)

        Repeater {
            model: root.meter.count

            delegate: Item {
                id: slot

                required property int index
                readonly property var face: SettingsKit.slot(Look.style, index, root.used)
                readonly property bool connected: face.connector !== ""

                objectName: "slot" + index
                Layout.fillWidth: !root.signal || connected
                Layout.preferredWidth: root.signal ? (connected ? 24 : 12) : 8
                Layout.preferredHeight: root.implicitHeight
                Accessible.ignored: true

                Rectangle {
                    objectName: "connector"
                    visible: slot.connected
                    anchors.left: parent.left
                    anchors.right: square.left
                    anchors.verticalCenter: parent.verticalCenter
                    height: 1
                    color: P[slot.face.connector] ?? "transparent"
                }

                SettingsShape {
                    id: square
                    objectName: "square"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.signal ? 12 : parent.width
                    height: root.implicitHeight
                    face: slot.face.shape
                }
            }
        }
    }
}
