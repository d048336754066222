// The top row of a stage screen: a back button at the leading edge only while `hasBack`
// (Escape does the same; both report `back`), and the trailing content; without it the row
// holds only that content and Escape passes on.
import QtQuick
import QtQuick.Controls.Basic as C
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property bool hasBack: false
    // The back button's tooltip and accessible name.
    property string backLabel
    default property alias trailing: trailingRow.data

    signal back()

    // The button pulled 8 towards the leading edge, 8 apart from the spacer of at least 8.
    implicitWidth: (hasBack ? 28 - 8 + 8 + 8 + 8 : 0) + trailingRow.implicitWidth
    implicitHeight: Math.max(28, trailingRow.implicitHeight)

    Item {
        id: backButton
        objectName: "back"
        visible: root.hasBack
        width: 28
        height: 28
        anchors.left: parent.left
        anchors.leftMargin: -8
        anchors.verticalCenter: parent.verticalCenter
        Accessible.role: Accessible.Button
        Accessible.name: root.backLabel
        Accessible.onPressAction: root.back()
        C.ToolTip.visible: hover.over && root.backLabel !== ""
        C.ToolTip.text: root.backLabel
        C.ToolTip.delay: 600

        MacHover {
            id: hover
            anchors.fill: parent
        }

        Rectangle {
            anchors.fill: parent
            radius: Look.signal ? 3 : 6
            color: hover.tint
        }

        Symbol {
            anchors.centerIn: parent
            size: 14
            symbol: "chevron.backward"
            color: P.text
        }

        MouseArea {
            anchors.fill: parent
            enabled: root.hasBack
            onClicked: root.back()
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.hasBack && root.visible
        onActivated: root.back()
    }

    Row {
        id: trailingRow
        objectName: "trailing"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: root.hasBack ? undefined : parent.left
        anchors.right: root.hasBack ? parent.right : undefined
        spacing: 8
    }
}
