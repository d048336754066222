// A location's server load in three levels: three small bars in the signal form, a ring
// filled a third per level from the top in the pulse form. Laid out left to right;
// decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    // 1 low, 2 middle, 3 high (Sz.loadLevel of the location's load).
    property int level: 1
    property bool signal: false
    readonly property color tone: P[PickerGlyphs.loadColor(level)]

    implicitWidth: signal ? 3 * 3 + 2 * 2.5 : 12
    implicitHeight: signal ? 10 : 12
    Accessible.ignored: true

    Row {
        visible: root.signal
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2.5
        Repeater {
            model: 3
            Rectangle {
                required property int index
                objectName: "bar" + index
                width: 3
                height: 10
                radius: 1
                color: index < root.level ? root.tone : P.borderStrong
            }
        }
    }
    Item {
        visible: !root.signal
        anchors.centerIn: parent
        width: 10.2
        height: 10.2
        MarkArc {
            anchors.fill: parent
            anchors.margins: -margin
            lineWidth: 1.8
            trim: 1
            color: P.borderStrong
        }
        MarkArc {
            objectName: "arc"
            anchors.fill: parent
            anchors.margins: -margin
            lineWidth: 1.8
            angle: -90
            trim: Math.max(0, Math.min(1, root.level / 3))
            color: root.tone
        }
    }
}
