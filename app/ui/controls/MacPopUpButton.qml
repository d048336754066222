// A pop-up menu button in the bordered style at the regular control size: the current
// option's title and the up-down chevrons; a click opens the menu of every option, and a
// pick, the current one too, emits `picked`. The titles are shown as given.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.AbstractButton {
    id: root

    // The accessible name.
    property string label
    // Objects { id, title }, titles shown verbatim.
    property var options: []
    property string current
    readonly property string currentTitle: {
        for (const o of options)
            if (o.id === current) return o.title
        return ""
    }
    readonly property alias menu: menu

    signal picked(string id)

    Layout.fillWidth: false
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 10
    rightPadding: 6
    implicitWidth: leftPadding + title.implicitWidth + 6 + glyph.width + rightPadding
    implicitHeight: Math.max(24, title.implicitHeight + 6)
    text: currentTitle
    Accessible.role: Accessible.ComboBox
    Accessible.name: label
    Accessible.description: currentTitle
    // Under the button, edge to edge with it on the side the language reads from.
    onClicked: menu.popup(root, L.rightToLeft ? root.width - menu.width : 0, root.height + 2)

    background: Rectangle {
        radius: 6
        color: root.down ? P.surfaceAlt : P.surface
        border.color: P.borderStrong
        border.width: 1
    }

    contentItem: Item {
        VxFontText {
            id: title
            objectName: "title"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.currentTitle
            typeStyle: "footnote"
            color: P.text
            Accessible.ignored: true
        }
        Symbol {
            id: glyph
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.up.chevron.down"
            size: 11
            color: P.textSecondary
        }
    }

    MacMenu {
        id: menu
        objectName: "menu"

        Repeater {
            model: root.options

            delegate: MacMenuItem {
                required property var modelData

                objectName: "option." + modelData.id
                text: modelData.title
                checkable: true
                checked: modelData.id === root.current
                onTriggered: root.picked(modelData.id)
            }
        }
    }
}
