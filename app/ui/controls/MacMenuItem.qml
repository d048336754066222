// One entry of a MacMenu: its title, shown as given, after a check mark when it is the
// checked one of a choice.
import QtQuick
import QtQuick.Controls.Basic as C
import Tolvo.Design
import Tolvo.Ui

C.MenuItem {
    id: item

    implicitWidth: leftPadding + 14 + 6 + title.implicitWidth + rightPadding
    implicitHeight: Math.max(26, title.implicitHeight + topPadding + bottomPadding)
    // Menus open in the window's overlay, where the view's mirroring does not reach.
    LayoutMirroring.enabled: L.rightToLeft
    LayoutMirroring.childrenInherit: true
    leftPadding: 8
    rightPadding: 12
    topPadding: 3
    bottomPadding: 3
    indicator: null
    arrow: null

    readonly property color ink: !enabled ? P.textTertiary : highlighted ? P.textOnAccent : P.text

    contentItem: Item {
        Symbol {
            id: mark
            objectName: "checkMark"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: item.checkable && item.checked
            symbol: "checkmark"
            size: 11
            color: item.ink
            Accessible.ignored: true
        }
        VxFontText {
            id: title
            objectName: "title"
            anchors.left: parent.left
            anchors.leftMargin: 14 + 6
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            typeStyle: "callout"
            color: item.ink
            // At the leading edge, whatever the title's own direction.
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    background: Rectangle {
        objectName: "highlight"
        implicitHeight: 26
        radius: Look.signal ? 3 : 4
        color: item.highlighted && item.enabled ? P.accent : "transparent"
    }
}
