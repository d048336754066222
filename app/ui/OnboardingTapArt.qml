// Stands in for the first slide's art until it is drawn: the logo mark in its control.
import QtQuick
import Tolvo.Design

Item {
    id: root

    property bool running: true

    Accessible.ignored: true

    Rectangle {
        anchors.centerIn: parent
        width: Look.signal ? 168 : 200
        height: width
        radius: Look.signal ? 8 : width / 2
        color: P.accentSoft

        LogoMark {
            anchors.centerIn: parent
            width: Look.signal ? 84 : 120
            height: Look.signal ? 95 : 136
            color: P.accentText
        }
    }
}
