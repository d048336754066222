// The ring's drawing in the pulse look: three thin rings, ripples from the centre while
// connecting and after arrival, and a raised disc carrying the logo (with a caption while
// the plan is paused). Every length scales with d / 312. Decoration only.
import QtQuick
import Tolvo.Design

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

    component Ring: Rectangle {
        property int index
        property real diameter
        anchors.centerIn: parent
        width: diameter
        height: diameter
        radius: diameter / 2
        color: "transparent"
        border.width: 1
        border.color: root.tint(root.ring.pulseRings[index])
        Behavior on border.color { ColorAnimation { duration: root.fade; easing.type: Easing.OutQuad } }
    }

    Ring { index: 0; diameter: 312 * root.k }
    Ring { index: 1; diameter: 256 * root.k }
    Ring {
        index: 2
        diameter: 200 * root.k
        color: root.ring.pulseFill === "" ? "transparent" : P[root.ring.pulseFill]
        Behavior on color { ColorAnimation { duration: root.fade; easing.type: Easing.OutQuad } }
    }

    Repeater {
        model: 4
        Rectangle {
            objectName: "ripple" + index
            readonly property var ripple: root.ring.ripples.find(r => r.id === index)
            visible: ripple !== undefined
            anchors.centerIn: parent
            // The stroke is centred on the edge.
            width: 152 * root.k + 1.5
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 1.5
            border.color: P[root.ring.pulseColor]
            scale: ripple ? ripple.scale : 1
            opacity: ripple ? ripple.opacity : 0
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
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: P.ringButtonFill
        }
        MarkOutline {
            objectName: "discBorder"
            anchors.fill: parent
            radius: width / 2
            lineWidth: root.paused ? 2 : 1
            dash: root.paused ? [6, 5] : []
            color: root.paused ? P.textTertiary : P.border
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
                    ColorAnimation { duration: root.fade; easing.type: Easing.OutQuad }
                }
            }
            RingCaption {
                visible: root.paused
                anchors.horizontalCenter: parent.horizontalCenter
                width: 130 * root.k
                typeStyle: "footnote"
            }
        }
    }
}
