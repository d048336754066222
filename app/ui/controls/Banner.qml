// A coloured notice inside a page: the kind's symbol, the text, and a text button only
// when an action label is given; the button reports `actionTriggered`.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    id: root

    property int kind: Design.BannerKind.warning
    property string text
    // Empty for a banner without a button.
    property string actionLabel
    readonly property bool hasButton: actionLabel !== ""

    signal actionTriggered()

    readonly property var style: BannerStyles.of(kind)
    readonly property color foreground: P[style.foreground]

    implicitWidth: 16 + glyph.width + 12 + column.implicitWidth + 16
    // From the texts themselves: a column sums its children only when it is next laid out,
    // after a change of the text's font or width has already been read here.
    implicitHeight: Math.max(glyph.y + glyph.height,
                             column.y + message.implicitHeight
                             + (button.visible ? column.spacing + button.implicitHeight : 0)) + 16
    radius: Look.signal ? 8 : 14
    color: P[style.background]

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

        T.AbstractButton {
            id: button
            objectName: "button"
            anchors.left: parent.left
            visible: root.hasButton
            enabled: root.hasButton
            text: root.actionLabel
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            implicitWidth: label.implicitWidth
            implicitHeight: label.implicitHeight
            Accessible.name: text

            onClicked: root.actionTriggered()
            Keys.onReturnPressed: root.actionTriggered()
            Keys.onEnterPressed: root.actionTriggered()

            contentItem: VxFontText {
                id: label
                text: button.text
                typeStyle: "callout"
                weight: Font.DemiBold
                underline: true
                color: root.foreground
                opacity: button.down ? 0.6 : 1
                Accessible.ignored: true
            }

            // The keyboard focus, drawn around the label.
            background: Rectangle {
                color: "transparent"
                radius: 3
                border.width: button.visualFocus ? 2 : 0
                border.color: P.accent
                anchors.fill: parent
                anchors.margins: -3
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
