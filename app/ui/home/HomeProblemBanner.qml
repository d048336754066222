// The home screen's one notice: a compact row (tile, title, primary button) when asked
// and the text is not at an accessibility size, else a card with the body, the close
// button and the action row. Its texts come from the service or the app and are shown as
// plain text; taps run the notice's actions and nothing else.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Rectangle {
    id: root

    required property HomeNoticeCard notice
    property bool compact: false
    readonly property var form: (void SystemTraits.typeSize, void notice.hasBody,
                                 notice.form(compact, SystemTraits.typeSize))
    readonly property real pad: form.padding
    readonly property bool hasActions: notice.hasPrimary || notice.hasSecondary
    // How long the host's removal transition runs: the fast animation when the action
    // taken asked for it.
    readonly property int leaveDuration: notice.leavesFast ? Tokens.vxFast.duration
                                                           : Tokens.vxBase.duration

    implicitWidth: 320
    implicitHeight: (form.compact ? compactRow.height : full.implicitHeight) + 2 * pad
    color: P.surface
    border.width: 1
    border.color: P.border
    radius: Look.signal ? 8 : 20
    Accessible.role: Accessible.Grouping

    component Tile: Rectangle {
        readonly property var style: BannerStyles.of(root.notice.kind)
        width: 36
        height: 36
        radius: Look.signal ? 6 : 10
        color: P[style.background]
        Accessible.ignored: true
        Symbol {
            anchors.centerIn: parent
            size: 17
            symbol: root.notice.icon
            color: P[parent.style.foreground]
        }
    }

    component Title: VxText {
        text: root.notice.title
        typeStyle: "headline"
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    component ActionButton: HomePress {
        id: button
        property bool primary
        property string label
        readonly property real side: primary ? 18 : 16
        implicitWidth: caption.implicitWidth + 2 * side
        implicitHeight: Math.max(44, caption.implicitHeight + 12)
        Accessible.name: label
        contentItem: Item {
            VxText {
                id: caption
                anchors.centerIn: parent
                width: Math.min(implicitWidth, button.width - 2 * button.side)
                text: button.label
                typeStyle: "callout"
                weight: Font.DemiBold
                color: button.primary ? P.textOnAccent : P.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        background: Rectangle {
            radius: Look.signal ? 6 : 10
            color: button.primary ? P.accent : P.surfaceAlt
            border.width: Look.signal && !button.primary ? 1 : 0
            border.color: P.borderStrong
        }
    }

    // The compact row.
    Item {
        id: compactRow
        visible: root.form.compact
        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
        height: Math.max(36, compactTitle.implicitHeight, compactAction.visible ? compactAction.height : 0)

        Tile {
            id: compactTile
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
        }
        Title {
            id: compactTitle
            objectName: "title"
            anchors.left: compactTile.right
            anchors.leftMargin: 12
            anchors.right: compactAction.visible ? compactAction.left : parent.right
            anchors.rightMargin: compactAction.visible ? 4 : 0
            anchors.verticalCenter: parent.verticalCenter
        }
        ActionButton {
            id: compactAction
            objectName: "primary"
            visible: root.notice.hasPrimary
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: implicitWidth
            height: implicitHeight
            primary: true
            label: root.notice.primaryLabel
            onClicked: root.notice.run(HomeNoticeCard.Action.primary)
        }
    }

    // The full card.
    Column {
        id: full
        visible: !root.form.compact
        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(36, texts.implicitHeight)

            Tile {
                id: tile
                anchors.left: parent.left
                anchors.top: parent.top
            }
            Column {
                id: texts
                anchors.left: tile.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                // The close target may reach into the padding, not over the text.
                anchors.rightMargin: root.notice.hasClose ? 44 - 10 : 0
                spacing: 4
                Title {
                    objectName: "title"
                    width: parent.width
                }
                VxFontText {
                    objectName: "body"
                    visible: root.form.body
                    width: parent.width
                    text: root.notice.body
                    typeStyle: "callout"
                    color: P.textSecondary
                    wrapMode: Text.Wrap
                }
            }
            // The glyph sits near the card's corner; the target stays 44 square.
            MouseArea {
                objectName: "close"
                visible: root.notice.hasClose
                anchors.right: parent.right
                anchors.rightMargin: -10
                anchors.top: parent.top
                anchors.topMargin: -10
                width: 44
                height: 44
                cursorShape: Qt.PointingHandCursor
                Accessible.role: Accessible.Button
                Accessible.name: root.notice.closeLabel
                Accessible.onPressAction: root.notice.run(HomeNoticeCard.Action.close)
                onClicked: root.notice.run(HomeNoticeCard.Action.close)
                Symbol {
                    anchors.centerIn: parent
                    size: 13
                    symbol: "xmark"
                    color: P.textSecondary
                }
            }
        }

        // Side by side when both fit, else stacked.
        Grid {
            id: actions
            objectName: "actions"
            visible: root.hasActions
            // Mirrored with the layout: the indent is on the leading side.
            anchors.left: parent.left
            anchors.leftMargin: root.form.actionIndent
            readonly property real room: full.width - root.form.actionIndent
            readonly property bool across: primaryButton.implicitWidth + 8
                                           + secondaryButton.implicitWidth <= room
            columns: across ? 2 : 1
            spacing: 8
            verticalItemAlignment: Grid.AlignVCenter
            ActionButton {
                id: primaryButton
                objectName: "primary"
                visible: root.notice.hasPrimary
                width: Math.min(implicitWidth, actions.room)
                primary: true
                label: root.notice.primaryLabel
                onClicked: root.notice.run(HomeNoticeCard.Action.primary)
            }
            ActionButton {
                id: secondaryButton
                objectName: "secondary"
                visible: root.notice.hasSecondary
                width: Math.min(implicitWidth, actions.room)
                primary: false
                label: root.notice.secondaryLabel
                onClicked: root.notice.run(HomeNoticeCard.Action.secondary)
            }
        }
    }
}
