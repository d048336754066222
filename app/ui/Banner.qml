// A coloured notice inside a page: the kind's symbol, the text, and a text button only
// when both a label and an action are given.
import QtQuick
import Tolvo.Design

Rectangle {
    id: root

    property int kind: Design.BannerKind.warning
    property string text
    // Absent (undefined or null) unless given; the button needs both.
    property var actionLabel
    property var action
    readonly property bool hasButton: actionLabel !== undefined && actionLabel !== null
                                      && typeof action === "function"
    readonly property var style: BannerStyles.of(kind)
    readonly property color foreground: P.color(style.foreground)

    implicitWidth: 16 + glyph.width + 12 + column.implicitWidth + 16
    // From the texts themselves: a column sums its children only when it is next laid out,
    // after a change of the text's font or width has already been read here.
    implicitHeight: Math.max(glyph.y + glyph.height,
                             column.y + message.implicitHeight
                             + (button.visible ? column.spacing + button.implicitHeight : 0)) + 16
    radius: Look.signal ? 8 : 14
    color: P.color(style.background)

    Symbol {
        id: glyph
        objectName: "glyph"
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 16 + 2
        symbol: root.style.symbol
        color: root.foreground
    }

    Column {
        id: column
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 16
        spacing: 8

        VxText {
            id: message
            objectName: "text"
            width: parent.width
            text: root.text
            typeStyle: "callout"
            color: root.foreground
            wrapMode: Text.Wrap
        }

        VxFontText {
            id: button
            objectName: "button"
            anchors.left: parent.left
            visible: root.hasButton
            text: root.hasButton ? root.actionLabel : ""
            typeStyle: "callout"
            weight: Font.DemiBold
            underline: true
            color: root.foreground
            Accessible.role: Accessible.Button
            Accessible.name: text

            MouseArea {
                anchors.fill: parent
                enabled: root.hasButton
                cursorShape: Qt.PointingHandCursor
                onClicked: root.action()
            }
        }
    }
}
