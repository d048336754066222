// Stands in for the second slide's art until it is drawn: a route around a block.
import QtQuick
import Tolvo.Design

LeftToRightOnly {
    id: root

    property bool running: true

    Accessible.ignored: true

    Row {
        anchors.centerIn: parent
        spacing: 24
        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                height: 56
                radius: Look.signal ? 4 : 28
                color: index === 1 ? P.dangerSoft : P.accentSoft
            }
        }
    }
}
