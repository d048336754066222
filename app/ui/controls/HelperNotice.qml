// The daemon's notice on the home screens: why the daemon needs attention, or that it
// holds the kill-switch block while the tunnel is down. Takes no space when there is
// nothing to say.
import QtQuick
import Tolvo.Design
import Tolvo.Cards
import Tolvo.Ui

Rectangle {
    id: root

    // The connection state the block card depends on.
    property alias conn: cardModel.conn
    readonly property alias model: cardModel

    HelperNoticeModel {
        id: cardModel
    }

    visible: cardModel.shown
    implicitWidth: 16 + glyph.width + 12 + column.implicitWidth + 16
    implicitHeight: visible ? Math.max(glyph.y + glyph.height, column.implicitHeight + 16) + 16 : 0
    radius: Look.signal ? 8 : 14
    color: P.warningSoft
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    Symbol {
        id: glyph
        objectName: "glyph"
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 16 + 2
        symbol: "exclamationmark.triangle.fill"
        color: P.warningText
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
            id: title
            objectName: "title"
            width: parent.width
            text: cardModel.titleKey ? L.t(cardModel.titleKey) : ""
            typeStyle: "callout"
            weight: Font.DemiBold
            color: P.warningText
            wrapMode: Text.Wrap
        }

        VxText {
            objectName: "body"
            width: parent.width
            visible: cardModel.bodyKey !== ""
            text: visible ? L.t(cardModel.bodyKey) : ""
            typeStyle: "callout"
            color: P.warningText
            wrapMode: Text.Wrap
        }

        VxText {
            id: action
            objectName: "action"
            anchors.left: parent.left
            visible: cardModel.actionKey !== ""
            enabled: !cardModel.working
            opacity: enabled ? 1 : 0.5
            text: visible ? L.t(cardModel.actionKey) : ""
            typeStyle: "callout"
            weight: Font.DemiBold
            underline: true
            color: P.warningText
            Accessible.role: Accessible.Button
            Accessible.name: text

            MouseArea {
                anchors.fill: parent
                enabled: action.enabled
                cursorShape: Qt.PointingHandCursor
                onClicked: cardModel.act()
            }
        }
    }
}
