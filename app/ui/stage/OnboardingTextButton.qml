// A plain text button of the onboarding screens: its one label centred in a frame at
// least 28 high that takes clicks everywhere, faded while pressed. The label brings its
// own font and colour.
import QtQuick
import Tolvo.Ui

Item {
    id: root

    // The label: one item.
    default property alias label: holder.data
    property string accessibleName
    readonly property alias pressed: area.pressed

    signal clicked()

    implicitWidth: holder.width
    implicitHeight: Math.max(28, holder.height)
    opacity: area.pressed ? 0.6 : 1
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: root.clicked()

    Item {
        id: holder
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        width: childrenRect.width
        height: childrenRect.height
    }

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
