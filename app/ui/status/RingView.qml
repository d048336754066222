// The connect ring: the mark of the current look inside a button that takes a tap in every
// phase, with the connect pop, the error shake, the press scale and half opacity while dimmed.
// What it shows and when it moves is RingState's; never mirrored.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    // The connection to show (a model Conn), the plan-paused flag, and the side of the
    // square the mark fills (the ring's halo when not above 0).
    property var conn
    property bool dimmed: false
    property bool paused: false
    property real extent: 0
    // Already localised.
    property string label
    property string value

    // Runs on every tap, in every phase.
    signal action()

    readonly property real d: extent > 0 ? extent : RingSize.halo
    readonly property alias ringState: model
    readonly property alias button: button

    implicitWidth: d
    implicitHeight: d
    opacity: dimmed ? 0.5 : 1

    RingState {
        id: model
        conn: root.conn
        paused: root.paused
        look: Look.style
        motionPaused: root.Environment.motionPaused
        side: root.d
    }
    Component.onCompleted: model.appear()

    Shake {
        id: shake
        trigger: model.shakes
    }

    // The connect pop: up to 1.04, then back, each time the pop counter moves.
    property real popScale: 1
    Connections {
        target: model
        function onPopChanged() { pop.restart() }
    }
    SequentialAnimation {
        id: pop
        NumberAnimation { target: root; property: "popScale"; to: 1.04; duration: 180; easing.type: Easing.OutCubic }
        NumberAnimation { target: root; property: "popScale"; to: 1.0; duration: 350; easing.type: Easing.OutCubic }
    }

    T.AbstractButton {
        id: button
        objectName: "ring"
        width: root.d
        height: root.d
        anchors.centerIn: parent
        focusPolicy: Qt.TabFocus

        Accessible.role: Accessible.Button
        Accessible.name: root.label
        Accessible.description: root.value

        // Only the disc and its rings take taps in the pulse look.
        containmentMask: model

        onPressedChanged: if (pressed) model.press()
        onClicked: {
            model.tap();
            root.action();
        }

        // The press style: slightly smaller while held.
        property real pressScale: model.pressScale(button.down)
        Behavior on pressScale {
            NumberAnimation { duration: Tokens.vxPress.duration; easing: Tokens.vxPress.easing }
        }

        contentItem: Item {
            transform: [
                Scale {
                    origin.x: root.d / 2
                    origin.y: root.d / 2
                    xScale: button.pressScale * root.popScale
                    yScale: button.pressScale * root.popScale
                },
                Translate { x: shake.offset }
            ]

            Loader {
                objectName: "mark"
                width: root.d
                height: root.d
                sourceComponent: Look.style === Design.AppStyle.signal ? signalMark : pulseMark
            }
        }
        background: null
    }

    Component {
        id: pulseMark
        PulseMark { ring: model; d: root.d }
    }
    Component {
        id: signalMark
        SignalMark { ring: model; d: root.d }
    }
}
