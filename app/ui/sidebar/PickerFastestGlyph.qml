// The fastest entry's icon: the route on a soft tile in the signal form (its corners follow
// the current look), four centred rings and a dot in the pulse form. Laid out left to right;
// decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    property bool signal: false

    implicitWidth: 40
    implicitHeight: 40
    Accessible.ignored: true

    Rectangle {
        objectName: "tile"
        visible: root.signal
        anchors.fill: parent
        radius: PickerGlyphs.tileRadius(Look.style)
        color: P.accentSoft
        PickerRoute {
            anchors.centerIn: parent
            width: 24
            height: 24
            color: P.accent
        }
    }
    Item {
        visible: !root.signal
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: P.accentSoft
        }
        Ring { d: 19.6; line: 1.5; opacity: 0.4 }
        Ring { d: 12.4; line: 1.75; opacity: 0.75 }
        Rectangle {
            anchors.centerIn: parent
            width: 5.2
            height: 5.2
            radius: width / 2
            color: P.accent
        }
    }

    component Ring: MarkArc {
        property real d
        property real line
        anchors.centerIn: parent
        width: d + 2 * margin
        height: d + 2 * margin
        lineWidth: line
        trim: 1
        color: P.accent
    }
}
