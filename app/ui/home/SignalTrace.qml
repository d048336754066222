// The signal look's trace: a thin vertical line whose colour and stroke show the phase,
// with an optional node at its foot and, while connected, a square travelling down to it.
// Its clock runs at most 30 times a second and only while something moves. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Item {
    id: root

    property int phase: 0  // a Design.HomeMarkPhase; off
    property bool node: false
    readonly property bool moving: clock.running

    implicitWidth: 16
    Accessible.ignored: true

    FrameClock {
        id: clock
        running: SignalRules.traceMoving(root.phase, root.node, SystemTraits.reduceMotion,
                                         root.Environment.motionPaused)
    }
    SignalTraceItem {
        objectName: "trace"
        anchors.fill: parent
        phase: root.phase
        node: root.node
        reduceMotion: SystemTraits.reduceMotion
        time: clock.time
        color: P[SignalRules.traceColor(root.phase)]
        accent: P.accent
    }
}
