// A sidebar row as a button: every click reports `clickAction`, and the second click of a
// double click reports `clickAction` and then `connectAction`, so nothing waits to tell
// the two apart. It never takes the focus (the list handles the keys); `keyboard` rings it
// while the list's cursor is on it, whether or not it is selected.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

SidebarRowStyle {
    id: cell

    property bool keyboard: false
    // False where a double click means no more than two clicks (a country header).
    property bool connects: true

    // What the list makes of a click and of a double click's second click.
    signal clickAction()
    signal connectAction()

    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5

    onClicked: cell.clickAction()
    // Handling the double click swallows its second `clicked`: report both here, in order.
    onDoubleClicked: {
        cell.clickAction()
        if (cell.connects)
            cell.connectAction()
    }

    Rectangle {
        objectName: "keyboardRing"
        anchors.fill: parent
        visible: cell.keyboard
        radius: cell.radius
        color: "transparent"
        border.color: P.accent
        border.width: 1.5
    }
}
