// The one-line "paused" caption inside the connect ring: semibold, no larger than the extra
// large text size, shrinking to 70 % before it is cut short.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string typeStyle: "footnote"
    property bool numeric: false

    implicitHeight: text.implicitHeight
    height: implicitHeight

    VxText {
        id: text
        objectName: "caption"
        anchors.centerIn: parent
        text: L.t("home.ring.paused")
        typeStyle: root.typeStyle
        numeric: root.numeric
        weight: Font.DemiBold
        color: P.textSecondary
        maxTypeSize: Design.TypeSize.xLarge
        maximumLineCount: 1
        readonly property real natural: Math.max(1, implicitWidth)
        readonly property real shrink: Math.max(0.7, Math.min(1, root.width / natural))
        scale: shrink
        width: Math.min(natural, root.width / shrink)
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
}
