// The thin capsule bar of a usage meter: the track across the width, and the fill from the
// leading edge. A fraction above 0 shows at least a dot. Decoration: hidden from
// accessibility; it animates only when its host animates the fraction.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property real fraction: 0
    property bool warning: false

    implicitHeight: PlanMeterRules.barHeight(Look.style)
    Accessible.ignored: true

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        color: P[PlanMeterRules.barTrack(Look.style)]
    }
    Rectangle {
        objectName: "fill"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: PlanMeterRules.fillWidth(root.width, root.fraction, Look.style)
        visible: width > 0
        radius: height / 2
        color: P[PlanMeterRules.barFill(Look.style, root.warning)]
    }
}
