// A block of an update screen that rises into place when it first shows: from transparent and
// `dy` lower to its place over `dur` seconds after `delay` seconds, on the curve
// (0.2, 0.8)(0.2, 1). Under reduce motion it is there at once. Once shown it stays shown.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property real delay: 0
    property real dy: 8
    property real dur: 0.5
    property bool shown: false
    readonly property bool settled: shown || SystemTraits.reduceMotion
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: root.settled ? 1 : 0
        transform: Translate {
            y: root.settled ? 0 : root.dy
            Behavior on y {
                enabled: !SystemTraits.reduceMotion
                NumberAnimation {
                    duration: root.dur * 1000
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1]
                }
            }
        }
        Behavior on opacity {
            enabled: !SystemTraits.reduceMotion
            NumberAnimation {
                duration: root.dur * 1000
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1]
            }
        }
    }

    Timer {
        id: wait
        interval: root.delay * 1000
        onTriggered: root.shown = true
    }

    Component.onCompleted: {
        if (SystemTraits.reduceMotion)
            shown = true
        else
            wait.start()
    }
}
