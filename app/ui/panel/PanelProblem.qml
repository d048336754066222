// The menu-bar panel's compact problem banner: the kind's colours, the notice's symbol and
// wrapping title, the close button when the notice can be closed, and its primary and
// secondary buttons side by side, stacked when they do not fit. The notice's body is never
// shown. Every tap is handed to the panel through `action`.
import QtQuick
import QtQuick.Controls as C
import Tolvo.Design
import Tolvo.Home
import Tolvo.Panel
import Tolvo.Ui

Rectangle {
    id: root

    required property HomeNoticeCard notice

    // A button was tapped (a HomeNoticeCard.Action); the panel runs it.
    signal action(int which)

    readonly property color foreground: P[style.foreground]
    readonly property real room: width - 2 * 12

    implicitHeight: column.implicitHeight + 2 * 12
    color: P[style.background]
    radius: style.radius
    Accessible.role: Accessible.Grouping
    Accessible.name: notice.title

    PanelProblemStyle {
        id: style
        kind: root.notice.kind
        look: Look.style
    }

    Column {
        id: column
        x: 12
        y: 12
        width: root.room
        spacing: 8

        Item {
            objectName: "titleRow"
            width: parent.width
            height: Math.max(title.y + title.height, close.visible ? close.height : 0)

            Symbol {
                id: glyph
                anchors.left: parent.left
                // On the title's first baseline.
                y: Math.max(0, title.y + title.baselineOffset - size * 0.85)
                size: 12
                symbol: root.notice.icon
                color: root.foreground
            }
            VxText {
                id: title
                objectName: "title"
                anchors.left: glyph.right
                anchors.leftMargin: 8
                anchors.right: close.visible ? close.left : parent.right
                anchors.rightMargin: close.visible ? 4 : 0
                text: root.notice.title
                typeStyle: "footnote"
                weight: Font.Medium
                color: root.foreground
                wrapMode: Text.Wrap
            }
            MouseArea {
                id: close
                objectName: "close"
                visible: root.notice.hasClose
                anchors.right: parent.right
                anchors.rightMargin: -4
                y: Math.max(0, title.y + title.baselineOffset - 14)
                width: 18
                height: 18
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                Accessible.role: Accessible.Button
                Accessible.name: root.notice.closeLabel
                Accessible.onPressAction: root.action(HomeNoticeCard.Action.close)
                C.ToolTip.visible: containsMouse
                C.ToolTip.text: root.notice.closeLabel
                C.ToolTip.delay: 600
                onClicked: root.action(HomeNoticeCard.Action.close)

                Symbol {
                    anchors.centerIn: parent
                    size: 10
                    symbol: "xmark"
                    color: root.foreground
                }
            }
        }

        // In a row when both fit, else stacked, the primary first.
        Grid {
            id: actions
            objectName: "actions"
            visible: root.notice.hasPrimary || root.notice.hasSecondary
            // On the leading edge, mirrored with the layout.
            anchors.left: parent.left
            readonly property bool stacked: style.stacked(
                primaryButton.visible ? primaryButton.implicitWidth : 0,
                secondaryButton.visible ? secondaryButton.implicitWidth : 0, root.room)
            columns: stacked ? 1 : 2
            spacing: 8

            PanelButton {
                id: primaryButton
                objectName: "primary"
                visible: root.notice.hasPrimary
                width: Math.min(implicitWidth, root.room)
                primary: true
                text: root.notice.primaryLabel
                onClicked: root.action(HomeNoticeCard.Action.primary)
            }
            PanelButton {
                id: secondaryButton
                objectName: "secondary"
                visible: root.notice.hasSecondary
                width: Math.min(implicitWidth, root.room)
                primary: false
                text: root.notice.secondaryLabel
                onClicked: root.action(HomeNoticeCard.Action.secondary)
            }
        }
    }
}
