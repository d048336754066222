// A pill under the ring: a semibold label, 22 points to each side, at least 44 high; a
// capsule in the pulse look, a bordered plate in the signal look.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

HomePress {
    id: root

    property string label

    implicitWidth: text.implicitWidth + 44
    implicitHeight: Math.max(44, text.implicitHeight + 12)
    Accessible.name: label

    contentItem: Item {
        VxFontText {
            id: text
            objectName: "label"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 44)
            text: root.label
            typeStyle: "callout"
            weight: Font.DemiBold
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
    background: Rectangle {
        radius: Look.signal ? 8 : height / 2
        color: Look.signal ? P.bg : P.surfaceAlt
        border.width: Look.signal ? 1 : 0
        border.color: P.borderStrong
    }
}
