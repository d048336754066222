// The small tag naming a location's server kind, "normal" or "stealth"; stealth in the
// accent colours. Never wraps or shrinks; the row that holds it speaks the kind itself.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Rectangle {
    id: root

    property string kind: "normal"
    readonly property var face: HomePieces.modeTag(kind)

    implicitWidth: text.implicitWidth + 12
    implicitHeight: text.implicitHeight + 2
    width: implicitWidth
    height: implicitHeight
    radius: Look.signal ? 3 : 6
    color: P[face.fill]
    Accessible.ignored: true

    VxFontText {
        id: text
        objectName: "text"
        anchors.centerIn: parent
        Accessible.ignored: true
        text: L.t(root.face.key)
        typeStyle: "caption"
        weight: Font.DemiBold
        color: P[root.face.text]
    }
}
