// A row button on the sidebar's rounded background: `selected` fills it with the soft accent,
// otherwise pressing and hovering tint it lightly. The label (`contentItem`) is drawn as given,
// and the whole rounded area takes the pointer. It never takes the keyboard focus itself.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.AbstractButton {
    id: control

    property bool selected: false
    // The pointer is over the row; a row that tracks the pointer itself binds its own.
    property bool hover: control.hovered
    // The corner radius of the row in the current look, for shapes drawn over it.
    readonly property real radius: face.radius

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    SidebarRowFace {
        id: face
        selected: control.selected
        pressed: control.down
        hovered: control.hover
        enabled: control.enabled
    }

    background: Rectangle {
        objectName: "rowFill"
        radius: face.radius
        color: face.fill

        Behavior on color {
            ColorAnimation {
                duration: face.hoverDuration
                easing.type: Easing.OutCubic
            }
        }
    }
}
