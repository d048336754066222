// A line of a settings card: an optional icon tile, the title with an optional subtitle, an
// optional value beside the title (under it when the line is too narrow), the trailing control
// (the default content), and a separator under the title unless `last`. At least 40 tall.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // A symbol name; empty for no icon tile.
    property string icon
    // Already localised; shown as plain text.
    property string title
    // A text, or undefined for none.
    property var subtitle
    property var value
    property bool valueNumeric: false
    property color color: P.text
    property bool last: false
    // Hides the texts from accessibility; the trailing control carries the label.
    property bool textHidden: false
    // The trailing control: a switch, a chevron, a radio mark, a menu.
    default property alias trailing: trailingRow.data

    readonly property bool hasIcon: icon !== ""
    readonly property bool hasSubtitle: subtitle !== undefined && subtitle !== null
    readonly property bool hasValue: value !== undefined && value !== null
    readonly property bool hasTrailing: trailingRow.implicitWidth > 0
    readonly property var separatorInset: SettingsKit.separatorInset(hasIcon, last)
    readonly property alias textInLine: block.inLine

    // The texts' one-line widths, from their fonts alone. A text's own implicit width may
    // change with the width it is given (fractional glyph widths can wrap a line set at
    // exactly its width), so no width here is derived from one: widths flow from the parent
    // down, and these measures flow up, and the two never meet in a loop.
    readonly property real titleNatural: Math.ceil(Math.max(
        titleMetrics.advanceWidth, hasSubtitle ? subtitleMetrics.advanceWidth : 0))
    readonly property real valueNatural: hasValue ? Math.ceil(valueMetrics.advanceWidth) : 0

    Layout.fillWidth: true
    implicitWidth: 16 + (hasIcon ? 24 + 12 : 0) + titleNatural
                   + (hasValue ? 8 + valueNatural : 0)
                   + (hasTrailing ? 12 + trailingRow.implicitWidth : 0) + 16
    implicitHeight: line.height + (separator.visible ? 1 : 0)

    TextMetrics {
        id: titleMetrics
        font: titleText.font
        text: root.title
    }
    TextMetrics {
        id: subtitleMetrics
        font: subtitleText.font
        text: root.hasSubtitle ? root.subtitle : ""
    }
    TextMetrics {
        id: valueMetrics
        font: valueText.font
        text: root.hasValue ? root.value : ""
    }

    Item {
        id: line
        objectName: "line"
        anchors.left: parent.left
        anchors.right: parent.right
        height: Math.max(40, 8 + Math.max(root.hasIcon ? 24 : 0, block.implicitHeight,
                                           trailingRow.implicitHeight) + 8)

        SettingsIconTile {
            id: tile
            objectName: "tile"
            visible: root.hasIcon
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            icon: root.icon
            size: 24
            color: root.color
            dashed: false
        }

        Row {
            id: trailingRow
            objectName: "trailing"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
        }

        Item {
            id: block
            objectName: "text"

            readonly property bool inLine: SettingsKit.textInLine(
                width, root.titleNatural, root.hasValue, root.valueNatural)

            anchors.left: root.hasIcon ? tile.right : parent.left
            anchors.leftMargin: root.hasIcon ? 12 : 16
            anchors.right: root.hasTrailing ? trailingRow.left : parent.right
            anchors.rightMargin: root.hasTrailing ? 12 : 16
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: !root.hasValue ? titles.height
                            : inLine ? Math.max(titles.height, valueText.height)
                                     : titles.height + 2 + valueText.height

            // The title column: the title, and the subtitle 2 under it.
            Item {
                id: titles
                objectName: "titles"

                anchors.left: parent.left
                y: block.inLine ? (parent.height - height) / 2 : 0
                width: block.inLine && root.hasValue ? Math.min(root.titleNatural, parent.width)
                                                      : parent.width
                implicitWidth: root.titleNatural
                implicitHeight: titleText.height + (root.hasSubtitle ? 2 + subtitleText.height : 0)
                height: implicitHeight

                VxText {
                    id: titleText
                    objectName: "title"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    text: root.title
                    typeStyle: "footnote"
                    weight: Font.Medium
                    color: root.color
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: root.textHidden
                }
                VxText {
                    id: subtitleText
                    objectName: "subtitle"
                    visible: root.hasSubtitle
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: titleText.bottom
                    anchors.topMargin: 2
                    text: root.hasSubtitle ? root.subtitle : ""
                    typeStyle: "caption"
                    weight: Font.Normal
                    color: P.textSecondary
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: root.textHidden
                }
            }

            VxText {
                id: valueText
                objectName: "value"
                visible: root.hasValue
                // Beside the title at the trailing edge, or under it across the width.
                anchors.right: parent.right
                y: block.inLine ? (parent.height - height) / 2 : titles.height + 2
                width: block.inLine ? root.valueNatural : parent.width
                wrapMode: block.inLine ? Text.NoWrap : Text.Wrap
                text: root.hasValue ? root.value : ""
                typeStyle: "footnote"
                weight: Font.Normal
                numeric: SettingsKit.valueNumeric(root.valueNumeric, L.lang)
                color: P.textSecondary
                horizontalAlignment: Text.AlignLeft
                Accessible.ignored: root.textHidden
            }
        }
    }

    Rectangle {
        id: separator
        objectName: "separator"
        visible: root.separatorInset !== undefined
        anchors.top: line.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.separatorInset ?? 0
        height: 1
        color: P.border
    }
}
