// A tile of the settings list's application section: an icon tile and, when `locked`, a lock
// glyph across the top; the title and the current value under them. At least 88 tall, it fills
// the height of its row; read as one element, the title with the value.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string icon
    // Already localised; shown as plain text.
    property string title
    property string value
    property bool locked: false

    Layout.fillWidth: true
    Layout.fillHeight: true
    implicitWidth: 12 + Math.max(tile.width + 8 + lock.width, texts.implicitWidth) + 12
    implicitHeight: Math.max(88, 12 + tile.height + 8 + texts.implicitHeight + 12)
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: value

    SettingsShape {
        anchors.fill: parent
        face: SettingsKit.appTile(Look.style)
    }

    SettingsIconTile {
        id: tile
        objectName: "tile"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12
        icon: root.icon
        size: 24
        color: P.text
        dashed: false
    }

    Symbol {
        id: lock
        objectName: "lock"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        visible: root.locked
        symbol: "lock.fill"
        size: 12
        color: P.textTertiary
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tile.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        spacing: 1

        VxText {
            objectName: "title"
            width: parent.width
            text: root.title
            typeStyle: "callout"
            weight: Font.Medium
            color: P.text
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        VxText {
            objectName: "value"
            width: parent.width
            text: root.value
            typeStyle: "footnote"
            weight: Font.Normal
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
