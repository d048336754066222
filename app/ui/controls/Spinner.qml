// An indeterminate circular progress indicator: twelve spokes, the brightest one stepping
// round once a second. Its clock is the animation clock, so a fixed clock draws it the
// same every time.
import QtQuick
import Tolvo.Ui

Item {
    id: root

    property color color: "black"
    property bool running: visible
    property real size: 16

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.ProgressBar
    Accessible.ignored: !visible

    // The index of the brightest spoke.
    property int lead: 0

    NumberAnimation on lead {
        from: 0
        to: 12
        duration: 1000
        loops: Animation.Infinite
        running: root.running
    }

    // No spokes while hidden: most spinners wait unseen in buttons that are not loading.
    Repeater {
        model: root.visible ? 12 : 0
        Rectangle {
            required property int index
            // Spokes trail the lead, fading from full to a quarter.
            readonly property int behind: (root.lead - index + 12) % 12
            x: (root.width - width) / 2
            y: 0
            width: Math.max(1.5, root.size * 0.1)
            height: root.size * 0.28
            radius: width / 2
            color: root.color
            opacity: 1 - 0.75 * Math.min(behind, 11) / 11
            transform: Rotation {
                origin.x: width / 2
                origin.y: root.height / 2
                angle: index * 30
            }
        }
    }
}
