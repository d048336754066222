// The ring's drawing in the pulse look: three thin rings, ripples from the centre while
// connecting and after arrival, and a raised disc carrying the logo (with a caption while
// the plan is paused). Every length scales with d / 312. Decoration only.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    required property RingState ring
    required property real d

    readonly property real k: d / 312
    readonly property bool rm: ring.reduceMotion
    readonly property bool paused: ring.phase === Design.HomeMarkPhase.paused
    // Phase changes cross-fade.
    readonly property int fade: rm ? Tokens.vxFast.duration : 500

    width: d
    height: d
    Accessible.ignored: true

    function tint(t) {
        const c = P[t.token];
        return Qt.rgba(c.r, c.g, c.b, c.a * t.opacity);
    }

    // Every circle here is painted, so that it stays round and whole when the ring scales
    // (a rounded Rectangle is drawn in pieces by the software renderer, whose joins show
    // as seams once scaled).
    component Fade: ColorAnimation { duration: root.fade; easing.type: Easing.OutQuad }

    component Ring: MarkOutline {
        property int index
        property real diameter
        anchors.centerIn: parent
        width: diameter + 2 * margin
        height: width
        radius: diameter / 2
        lineWidth: 1
        color: root.tint(root.ring.pulseRings[index])
        Behavior on color { Fade {} }
    }

    Ring { index: 0; diameter: 312 * root.k }
    Ring { index: 1; diameter: 256 * root.k }
    Ring {
        index: 2
        diameter: 200 * root.k
        fill: root.ring.pulseFill === "" ? "transparent" : P[root.ring.pulseFill]
        Behavior on fill { Fade {} }
    }

    Repeater {
        model: 4
        // The ripple grows by its diameter and line width rather than by a scale, which
        // would blur the painted stroke.
        MarkArc {
            objectName: "ripple" + index
            readonly property var ripple: root.ring.ripples.find(r => r.id === index)
            readonly property real grown: ripple ? ripple.scale : 1
            visible: ripple !== undefined
            anchors.centerIn: parent
            width: 152 * root.k * grown + 2 * margin
            height: width
            lineWidth: 1.5 * grown
            trim: 1
            color: P[root.ring.pulseColor]
            opacity: ripple ? ripple.opacity : 0
            Behavior on color { Fade {} }
        }
    }

    // The disc.
    Item {
        anchors.centerIn: parent
        width: 152 * root.k
        height: width

        DiscShadow {
            anchors.centerIn: parent
            width: parent.width + 80
            height: parent.height + 80
            disc: parent.width
            color: SystemTraits.dark ? "transparent" : Qt.rgba(14 / 255, 48 / 255, 26 / 255, 1)
        }
        MarkOutline {
            objectName: "discBorder"
            anchors.fill: parent
            anchors.margins: -margin
            radius: parent.width / 2
            fill: P.ringButtonFill
            lineWidth: root.paused ? 2 : 1
            dash: root.paused ? [6, 5] : []
            color: root.paused ? P.textTertiary : P.border
            Behavior on color { Fade {} }
            Behavior on fill { Fade {} }
        }

        Column {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: root.paused ? 0 : 2 * root.k
            spacing: 8 * root.k
            readonly property real c: root.paused ? 0.85 : 1

            HomeLogo {
                objectName: "logo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 68 * root.k * parent.c
                height: 77 * root.k * parent.c
                color: P[root.ring.pulseLogo]
                tipY: root.ring.pulseTip
                idle: root.ring.idle && !root.rm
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
                width: 130 * root.k
                typeStyle: "footnote"
            }
        }
    }
}
