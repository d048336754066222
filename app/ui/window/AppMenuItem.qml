// One command of the menu bar: its title and, at the trailing edge, its shortcut's text,
// kept left to right in every language.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.MenuItem {
    id: item

    // The shortcut's native text; empty for none.
    property string shortcutText: ""

    implicitWidth: leftPadding + title.implicitWidth + (shortcutText ? 32 + keys.implicitWidth : 0)
                   + rightPadding
    implicitHeight: Math.max(28, title.implicitHeight + topPadding + bottomPadding)
    // Menus open outside the bar, where its mirroring does not reach.
    LayoutMirroring.enabled: L.rightToLeft
    LayoutMirroring.childrenInherit: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    // Plain commands: no check mark, no submenu arrow.
    indicator: null
    arrow: null

    contentItem: Item {
        VxFontText {
            id: title
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            typeStyle: "callout"
            color: !item.enabled ? P.textTertiary : item.highlighted ? P.textOnAccent : P.text
        }
        VxFontText {
            id: keys
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: item.shortcutText !== ""
            text: L.ltr(item.shortcutText)
            typeStyle: "callout"
            Accessible.ignored: true
            color: item.highlighted && item.enabled ? P.textOnAccent : P.textTertiary
        }
    }

    background: Rectangle {
        implicitHeight: 28
        radius: 4
        color: item.highlighted && item.enabled ? P.accent : "transparent"
    }
}
