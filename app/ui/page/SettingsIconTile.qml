// A square tile with a symbol at 0.55 of its size: no fill and a dashed outline when `dashed`;
// else the caller's `fill`, or the look's default ("surfaceAlt" in pulse, a thin outline in
// signal). Decoration: hidden from accessibility.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string icon
    property real size: 24
    property color color: P.text
    // A colour, or undefined for the look's default.
    property var fill
    property bool dashed: false
    readonly property var face: SettingsKit.iconTile(Look.style, dashed,
                                                     fill !== undefined && fill !== null)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    SettingsShape {
        objectName: "shape"
        anchors.fill: parent
        face: root.face.shape
        ownFill: root.face.usesOwnFill ? root.fill : undefined
    }

    Symbol {
        objectName: "glyph"
        anchors.centerIn: parent
        size: SettingsKit.iconGlyph(root.size)
        symbol: root.icon
        color: root.color
    }
}
