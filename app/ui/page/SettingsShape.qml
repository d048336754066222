// A settings kit shape (SettingsKit's ShapeFace) in the palette: its fill, or `fill` when set,
// and its outline inside the edge. Decoration: hidden from accessibility.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

OutlinedShape {
    property var face
    // The caller's own fill in place of the face's, when set.
    property var ownFill
    property bool drawFill: true
    property bool drawOutline: true

    fill: !drawFill ? "transparent"
                    : ownFill !== undefined && ownFill !== null ? ownFill
                                                                : P[face.fill] ?? "transparent"
    outline: drawOutline ? P[face.outline] ?? "transparent" : "transparent"
    outlineWidth: face.outlineWidth
    dash: face.dash
    radius: face.radius
    Accessible.ignored: true
}
