// A button in the settings press style, for rows and links: its content (`contentItem`) drawn as
// it is, "surfaceAlt" behind it while pressed, and the hover wash behind it while the pointer is
// over an enabled button. A disabled button gets no other change.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.AbstractButton {
    id: root

    // Rounds the pressed fill to a content of rounded shape; 0 for a row.
    property real radius: 0

    // The settings card the button lies in, if any.
    readonly property Item card: {
        for (let at = root.parent; at; at = at.parent) {
            if (at.settingsCardRadius !== undefined)
                return at
        }
        return null
    }
    // A row reaching a corner of its card rounds its fills there with the card's radius, so
    // that they stay inside the card's rounded corners. Read while a fill shows, when the
    // rows have their places.
    readonly property bool filled: hover.over || root.down || hover.tint.a > 0
    readonly property int fillCorners: root.radius > 0 ? 0xF
        : root.filled && root.card
          ? (void root.y, void root.height,
             SettingsKit.cardCorners(root.mapToItem(root.card, 0, 0, root.width, root.height),
                                     root.card.width, root.card.height))
          : 0
    readonly property real fillRadius: root.radius > 0 ? root.radius
                                       : root.card ? root.card.settingsCardRadius : 0

    Layout.fillWidth: true
    hoverEnabled: true
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    background: Item {
        MacHover {
            id: hover
            objectName: "hover"
            anchors.fill: parent
        }
        OutlinedShape {
            objectName: "hoverFill"
            anchors.fill: parent
            radius: root.fillRadius
            corners: root.fillCorners
            fill: hover.tint
        }
        OutlinedShape {
            objectName: "pressFill"
            anchors.fill: parent
            radius: root.fillRadius
            corners: root.fillCorners
            fill: P[SettingsKit.pressFill(root.down)] ?? "transparent"
        }
    }
}
