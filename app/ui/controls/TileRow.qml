// The compact header row of the signal look: the mast tile beside a column of the caller's
// texts, both on the reading side. The screen root hands down the clock's start.
import QtQuick
import Tolvo.Illustration
import Tolvo.Ui

Item {
    id: root

    default property alias column: texts.data
    property date updateStart
    property bool motionPaused: false

    implicitWidth: tile.width + 14 + texts.implicitWidth
    implicitHeight: Math.max(tile.height, texts.implicitHeight)

    ITile {
        id: tile
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        height: implicitHeight
        updateStart: root.updateStart
        motionPaused: root.motionPaused
    }

    Column {
        id: texts
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
    }
}
