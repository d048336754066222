// A small note under the list's rows, wrapped onto as many lines as it needs.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property alias text: label.text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight

    VxText {
        id: label
        objectName: "note"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        typeStyle: "caption"
        weight: Font.Normal
        color: P.textTertiary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
}
