// The background of a menu-bar panel row: its own fill (`filled`, `fill`), else a fill while
// hovered or pressed, rounded by the look. The row takes `rowOpacity`, which dims it while
// pressed.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    id: style

    property bool hovered: false
    property bool pressed: false
    property bool filled: false
    property color fill: "transparent"
    readonly property real rowOpacity: face.opacity

    radius: face.radius
    color: face.background

    PanelRowFace {
        id: face
        hovered: style.hovered
        pressed: style.pressed
        filled: style.filled
        fill: style.fill
    }
}
