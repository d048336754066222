// A button of the menu-bar panel: a primary (`primary`) or a secondary one, its text in
// footnote semibold, rounded by the look. The whole rectangle takes clicks.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: button

    property string text: ""
    property bool primary: false

    signal clicked()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: Math.max(28, label.implicitHeight + 8)
    opacity: face.opacity
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.onPressAction: button.clicked()

    PanelButtonFace {
        id: face
        primary: button.primary
        pressed: area.pressed
    }

    Rectangle {
        anchors.fill: parent
        radius: face.radius
        color: face.background
    }

    VxText {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 24)
        text: button.text
        typeStyle: "footnote"
        weight: Font.DemiBold
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: face.textColor
        Accessible.ignored: true
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
