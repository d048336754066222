// A window's or panel's content with a short message floating over its bottom edge for
// 4 seconds. The owner sets `message` (null for none; an empty text is still a toast)
// and never clears it: the host writes null back when the toast is done, and when it
// leaves the screen while still showing its own text.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: host

    default property alias content: body.data
    property alias message: rule.message
    readonly property alias shown: rule.shown

    ToastHostModel {
        id: rule
    }

    Component.onDestruction: rule.leave()
    onVisibleChanged: if (!visible) rule.leave()

    Item {
        id: body
        anchors.fill: parent
    }

    Rectangle {
        id: capsule
        objectName: "capsule"

        // 0 while away, 1 when shown: the toast fades with it and, unless motion is reduced,
        // rises with it from below the bottom edge. The place follows the host's size.
        property real presence: 0
        readonly property real restY: host.height - 24 - height
        readonly property real awayY: SystemTraits.reduceMotion ? restY : host.height

        anchors.horizontalCenter: parent.horizontalCenter
        width: (label.text === "" ? 0 : Math.min(label.implicitWidth, host.width - 64)) + 32
        height: (label.text === "" ? 0 : label.implicitHeight) + 24
        radius: height / 2
        color: P.text
        opacity: presence
        y: awayY + (restY - awayY) * presence
        visible: presence > 0

        // A text that replaces one on screen: the capsule takes its new size and the texts
        // cross-fade, with the base animation.
        Behavior on width {
            enabled: capsule.visible
            NumberAnimation { duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
        }
        Behavior on height {
            enabled: capsule.visible
            NumberAnimation { duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
        }

        component ToastText: VxText {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 64)
            typeStyle: "callout"
            weight: Font.Medium
            color: P.bg
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        ToastText {
            id: replaced
            objectName: "replacedText"
            opacity: 0
            Accessible.ignored: true
        }
        ToastText {
            id: label
            objectName: "text"
            text: rule.text
            property string was: rule.text
            onTextChanged: {
                if (capsule.visible && rule.shown && was !== text) {
                    replaced.text = was
                    swap.restart()
                }
                was = text
            }
        }
        ParallelAnimation {
            id: swap
            NumberAnimation { target: replaced; property: "opacity"; from: 1; to: 0; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
            NumberAnimation { target: label; property: "opacity"; from: 0; to: 1; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
        }

        states: State {
            name: "shown"
            when: rule.shown
            PropertyChanges {
                target: capsule
                presence: 1
            }
        }
        transitions: [
            Transition {
                to: "shown"
                NumberAnimation {
                    property: "presence"
                    duration: Tokens.vxBase.duration
                    easing.type: Easing.OutCubic
                }
            },
            Transition {
                from: "shown"
                NumberAnimation {
                    property: "presence"
                    duration: Tokens.vxFast.duration
                    easing.type: Easing.OutCubic
                }
            }
        ]
    }
}
