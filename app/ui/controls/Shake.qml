// The shared horizontal shake: every change of `trigger` runs one track of seven linear steps to
// +8, -8, +8, -8, +8, -8 and 0 points, 0.4 s in all. The shaken item moves its drawing by
// `offset` (a Translate), so layout is not affected. Callers pass 0 as the trigger under
// reduce motion, so no shake can start then.
import QtQuick
import Tolvo.Ui

QtObject {
    id: root

    property int trigger: 0
    property real offset: 0

    readonly property int step: Math.round(400 / 7)

    onTriggerChanged: track.restart()

    property SequentialAnimation track: SequentialAnimation {
        NumberAnimation { target: root; property: "offset"; from: 0; to: 8; duration: root.step }
        NumberAnimation { target: root; property: "offset"; to: -8; duration: root.step }
        NumberAnimation { target: root; property: "offset"; to: 8; duration: root.step }
        NumberAnimation { target: root; property: "offset"; to: -8; duration: root.step }
        NumberAnimation { target: root; property: "offset"; to: 8; duration: root.step }
        NumberAnimation { target: root; property: "offset"; to: -8; duration: root.step }
        NumberAnimation { target: root; property: "offset"; to: 0; duration: root.step }
    }
}
