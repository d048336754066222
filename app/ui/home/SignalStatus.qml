// The signal look's status block under the ring: the lamp beside the headline (which
// cross-fades when it changes), and the sub text below. One accessibility heading.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Item {
    id: root

    // The home state as the view reads it: headline, sub text and phase.
    required property HomeStatusView state

    implicitWidth: Math.max(head.implicitWidth, sub.implicitWidth)
    implicitHeight: head.height + (sub.visible ? 4 + sub.height : 0)
    Accessible.role: Accessible.Heading
    Accessible.name: root.state.hasSub ? root.state.headline + ", " + root.state.sub : root.state.headline

    Item {
        id: head
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real textRoom: Math.max(0, root.width - lamp.width - 10)
        implicitWidth: lamp.width + 10 + headline.implicitWidth
        width: Math.min(implicitWidth, root.width)
        height: Math.max(lamp.height, headline.height)

        SignalLamp {
            id: lamp
            objectName: "lamp"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            phase: root.state.phase
        }
        Item {
            id: headline
            anchors.left: lamp.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: Math.max(now.implicitWidth, was.opacity > 0 ? was.implicitWidth : 0)
            width: Math.min(implicitWidth, head.textRoom)
            height: Math.max(now.height, was.opacity > 0 ? was.height : 0)

            // The headline that is leaving.
            HeadlineText {
                id: was
                opacity: 0
            }
            HeadlineText {
                id: now
                objectName: "headline"
                text: root.state.headline
                onTextChanged: {
                    if (shown !== "") {
                        was.text = shown;
                        fade.restart();
                    }
                    shown = text;
                }
                property string shown
            }
            ParallelAnimation {
                id: fade
                NumberAnimation { target: was; property: "opacity"; from: 1; to: 0; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
                NumberAnimation { target: now; property: "opacity"; from: 0; to: 1; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
            }
        }
    }

    VxText {
        id: sub
        objectName: "sub"
        visible: root.state.hasSub
        anchors.horizontalCenter: parent.horizontalCenter
        y: head.height + 4
        width: Math.min(implicitWidth, root.width)
        text: root.state.sub
        typeStyle: "callout"
        color: P.textSecondary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }

    component HeadlineText: VxFontText {
        width: Math.min(implicitWidth, head.textRoom)
        typeStyle: "title1"
        weight: Font.DemiBold
        tracking: -0.4
        color: P.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }
}
