// The signal status lamp: a 10-point square in the phase's colour, filled while lit and
// hollow otherwise; it blinks on the half-second while the connection is busy, stays lit
// under reduce motion and stops while the view's motion is paused. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Rectangle {
    id: root

    property int phase: 0  // a Design.HomeMarkPhase; off
    readonly property alias lit: lamp.lit

    SignalLampState {
        id: lamp
        phase: root.phase
        reduceMotion: SystemTraits.reduceMotion
        hidden: root.Environment.motionPaused
    }

    implicitWidth: 10
    implicitHeight: 10
    radius: 2
    color: lamp.lit ? P[lamp.color] : "transparent"
    border.width: 1.5
    border.color: P[lamp.color]
    Accessible.ignored: true
}
