// The logo inside the connect ring. Its tip follows `tipY` (the marks compute it), springs into
// and out of the connected position, and while the ring is idle it hops every 5 seconds,
// unless motion is paused. Decoration, left to right in every language.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    property color color: P.text
    property real tipY: 0
    property bool idle: false

    implicitWidth: 60
    implicitHeight: 68
    Accessible.ignored: true

    // The hop's offset of the tip, and the tip as drawn.
    property real hopOffset: 0
    // Set once, then only by the handler below: a binding would jump ahead of the spring.
    property real shownTip: 0
    property real lastTip: 0
    property bool started: false
    Component.onCompleted: {
        shownTip = tipY;
        lastTip = tipY;
        started = true;
    }

    onTipYChanged: {
        if (!started)
            return;
        if (!SystemTraits.reduceMotion && hop.springs(lastTip, tipY)) {
            spring.to = tipY;
            spring.restart();
        } else {
            spring.stop();
            shownTip = tipY;
        }
        lastTip = tipY;
    }

    NumberAnimation {
        id: spring
        target: root
        property: "shownTip"
        duration: 460
        easing.type: Easing.OutBack
    }

    LogoHop {
        id: hop
        idle: root.idle
        paused: root.Environment.motionPaused
        running: root.visible
        onHop: hopTrack.restart()
    }

    SequentialAnimation {
        id: hopTrack
        NumberAnimation { target: root; property: "hopOffset"; from: 0; to: -1.2; duration: 200; easing.type: Easing.InOutCubic }
        NumberAnimation { target: root; property: "hopOffset"; to: 3.0; duration: 200; easing.type: Easing.InOutCubic }
        NumberAnimation { target: root; property: "hopOffset"; to: 0; duration: 250; easing.type: Easing.InOutCubic }
    }

    LogoShape {
        objectName: "shape"
        anchors.fill: parent
        color: root.color
        tipY: root.shownTip + (hop.hopping ? root.hopOffset : 0)
    }
}
