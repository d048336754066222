// "Step 1 of 2" in the language's digits; in the signal look a track of step marks
// before it, reached steps in the accent colour.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Row {
    id: root

    // Counted from 1; `count` is at least 1.
    property int index: 1
    property int count: 1

    spacing: 8

    Row {
        objectName: "track"
        visible: Look.signal
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true

        Repeater {
            model: Math.max(1, root.count)

            Row {
                id: step
                required property int index
                readonly property color tint: step.index + 1 <= root.index ? P.accent : P.borderStrong
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined

                Rectangle {
                    objectName: "connector"
                    visible: step.index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 1
                    color: step.tint
                }
                Rectangle {
                    objectName: "mark"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 1.5
                    color: step.tint
                }
            }
        }
    }

    VxText {
        objectName: "text"
        anchors.verticalCenter: parent.verticalCenter
        text: L.t("auth.step", { index: L.num(root.index, 0, true), count: L.num(root.count, 0, true) })
        typeStyle: "callout"
        numeric: Look.signal
        color: P.textSecondary
    }
}
