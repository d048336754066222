// A plain row of the menu-bar panel: its title on one line and, at the trailing edge, the
// text of a shortcut (`keys`), which is only shown. The whole row takes the pointer.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: row

    property string title: ""
    property string keys: ""

    signal activated()

    implicitWidth: 22 + titleText.implicitWidth + (keys !== "" ? 8 + keysText.implicitWidth : 0)
    implicitHeight: Math.max(28, titleText.implicitHeight + 8)
    opacity: style.rowOpacity
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.onPressAction: row.activated()

    PanelRowStyle {
        id: style
        anchors.fill: parent
        hovered: area.containsMouse
        pressed: area.pressed
    }

    VxText {
        id: titleText
        anchors.left: parent.left
        anchors.leftMargin: 11
        anchors.right: keysText.visible ? keysText.left : parent.right
        anchors.rightMargin: keysText.visible ? 8 : 11
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        typeStyle: "footnote"
        maximumLineCount: 1
        elide: Text.ElideRight
        color: P.text
        Accessible.ignored: true
    }

    Text {
        id: keysText
        anchors.right: parent.right
        anchors.rightMargin: 11
        anchors.verticalCenter: parent.verticalCenter
        visible: row.keys !== ""
        // Shortcut glyphs keep their order in right-to-left languages.
        text: L.ltr(row.keys)
        textFormat: Text.PlainText
        font: (Typography.revision, Typography.systemFont(12))
        color: P.textTertiary
        Accessible.ignored: true
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
