// Stands in for the third slide's art until it is drawn: the plan's allowance and its
// device slots.
import QtQuick
import Tolvo.Design

Item {
    id: root

    property real usedBytes: 0
    property real fairUse: 1
    property int days: 0
    property int used: 0
    property int limit: 0

    Accessible.ignored: true

    Column {
        anchors.centerIn: parent
        width: 260
        spacing: 16

        Rectangle {
            width: parent.width
            height: Look.signal ? 3 : 10
            radius: height / 2
            color: P.surfaceAlt
            Rectangle {
                width: root.fairUse > 0 ? Math.min(1, root.usedBytes / root.fairUse) * parent.width : 0
                height: parent.height
                radius: parent.radius
                color: P.accent
            }
        }
        Row {
            spacing: 8
            Repeater {
                model: root.limit
                Rectangle {
                    required property int index
                    width: 36
                    height: 24
                    radius: Look.signal ? 3 : 6
                    color: index < root.used ? P.accent : "transparent"
                    border.width: 1
                    border.color: index < root.used ? P.accent : P.borderStrong
                }
            }
        }
    }
}
