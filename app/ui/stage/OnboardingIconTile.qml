// A 64-point tile with a symbol: a circle in the pulse look, a rounded square outlined at
// half strength in the signal look. Decorative: hidden from accessibility.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    id: root

    property string symbol
    property color fg: P.accentText
    property color bg: P.accentSoft

    implicitWidth: 64
    implicitHeight: 64
    width: 64
    height: 64
    radius: Look.signal ? 8 : 32
    color: bg
    border.width: Look.signal ? 1 : 0
    border.color: Qt.rgba(fg.r, fg.g, fg.b, 0.5)
    Accessible.ignored: true

    Symbol {
        objectName: "glyph"
        anchors.centerIn: parent
        size: 28
        symbol: root.symbol
        color: root.fg
    }
}
