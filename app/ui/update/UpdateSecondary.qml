// The full-width outlined button of the update screens (contact support, later), in the
// look of its illustration design; anywhere inside the outline takes the click.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Screens
import Tolvo.Ui

T.AbstractButton {
    id: root

    // "H" for the isometric design, "I" for the instrument one.
    property string design: Look.signal ? "I" : "H"
    // Already localised; shown unchanged.
    property string title
    readonly property var look: UpdateTexts.secondaryLook(design)

    implicitWidth: 16 + label.implicitWidth + 16
    implicitHeight: Math.max(look.minHeight, label.implicitHeight)
    hoverEnabled: true
    text: title
    opacity: down ? 0.7 : 1

    background: Rectangle {
        objectName: "outline"
        color: "transparent"
        radius: root.look.radius
        border.width: root.look.border
        border.color: P.borderStrong
    }

    contentItem: Item {
        UText {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: root.title
            base: root.look.labelSize
            weight: root.look.weight
            color: P[root.look.color]
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
