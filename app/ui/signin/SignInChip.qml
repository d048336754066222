// A chip of the code step: a symbol and a short label on the chip shape, the whole of it
// taking clicks.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string symbol
    property string title

    signal clicked()

    implicitWidth: 14 + content.implicitWidth + 14
    implicitHeight: Math.max(32, content.implicitHeight + 8)
    opacity: enabled ? (area.pressed ? 0.6 : 1) : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.clicked()

    OnboardingChip {
        anchors.fill: parent
        color: P.surface
        border.width: 1
        border.color: Look.signal ? P.borderStrong
                                  : Qt.rgba(P.textTertiary.r, P.textTertiary.g, P.textTertiary.b, 0.6)
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            symbol: root.symbol
            color: P.text
            Accessible.ignored: true
        }
        VxText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            typeStyle: "footnote"
            weight: Font.DemiBold
            color: P.text
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
