// A stand-in row while the first list of locations is on its way: a dot and a bar, still,
// and nothing a reader hears.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    implicitWidth: 8 + 22 + 10 + 110 + 8
    implicitHeight: 40
    Accessible.ignored: true

    Rectangle {
        id: dot
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        radius: 11
        color: P.surfaceAlt
    }

    Rectangle {
        anchors.left: dot.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 110
        height: 10
        radius: 5
        color: P.surfaceAlt
    }
}
