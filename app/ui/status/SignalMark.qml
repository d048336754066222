// The ring's drawing in the signal look: a plate with corner brackets, a target with four
// ticks and, while connecting, a turning arc, and the logo (with a caption while the plan is
// paused). Decoration only.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    required property RingState ring
    required property real d

    readonly property bool rm: ring.reduceMotion
    readonly property int phase: ring.phase
    readonly property bool paused: phase === Design.HomeMarkPhase.paused
    readonly property bool busy: phase === Design.HomeMarkPhase.connecting
                                 || phase === Design.HomeMarkPhase.reasserting
    readonly property real corner: 8
    readonly property int fade: rm ? Tokens.vxFast.duration : 300

    width: d
    height: d
    Accessible.ignored: true

    // Phase changes cross-fade every colour.
    component Fade: ColorAnimation { duration: root.fade; easing.type: Easing.OutQuad }

    // The painted shapes reach past the rectangle they are laid out in by their margin, so
    // that strokes on an edge are drawn whole.
    MarkOutline {
        objectName: "plate"
        anchors.fill: parent
        anchors.margins: -margin
        radius: root.corner
        fill: P[root.ring.signalPlate]
        lineWidth: 1
        dash: root.paused ? [5, 4] : []
        color: P[root.ring.signalBorder]
        Behavior on fill { Fade {} }
        Behavior on color { Fade {} }
    }
    HomeReticle {
        objectName: "reticle"
        anchors.fill: parent
        anchors.margins: -margin
        radius: root.corner
        leg: 22 * root.d / 200
        lineWidth: 2
        roundCap: true
        color: P[root.ring.signalTone]
        opacity: root.ring.reticleOpacity
        Behavior on color { Fade {} }
    }

    // The target.
    Item {
        objectName: "target"
        anchors.centerIn: parent
        width: 0.74 * root.d
        height: width

        MarkArc {
            objectName: "circle"
            anchors.fill: parent
            anchors.margins: -margin
            lineWidth: 1
            trim: 1
            color: P[root.ring.signalTarget]
            Behavior on color { Fade {} }
        }
        HomeTicks {
            objectName: "ticks"
            anchors.fill: parent
            anchors.margins: -margin
            length: 0.045 * root.d
            lineWidth: 1
            color: P.borderStrong
            Behavior on color { Fade {} }
        }
        MarkArc {
            objectName: "arc"
            visible: root.busy
            anchors.fill: parent
            anchors.margins: -margin
            lineWidth: 2
            roundCap: true
            trim: root.rm ? 0.75 : 0.22
            angle: root.ring.arcRotation
            color: P[root.ring.signalTone]
            Behavior on color { Fade {} }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 6

        HomeLogo {
            objectName: "logo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 0.4 * root.d
            height: 0.4 * root.d * 68 / 60
            color: P[root.ring.signalLogo]
            tipY: root.ring.signalTip
            idle: false
            Behavior on color {
                enabled: !root.rm
                Fade {}
            }
        }
        RingCaption {
            visible: root.paused
            opacity: root.paused ? 1 : 0
            Behavior on opacity {
                enabled: !root.rm
                NumberAnimation { duration: root.fade; easing.type: Easing.OutQuad }
            }
            anchors.horizontalCenter: parent.horizontalCenter
            width: 0.6 * root.d
            typeStyle: "caption"
            numeric: true
        }
    }
}
