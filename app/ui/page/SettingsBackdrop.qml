// The settings pages' ground: "bg", with the dot grid in "surfaceAlt" in the signal look only.
// Decoration: hidden from accessibility.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    color: P.bg
    Accessible.ignored: true

    DotGrid {
        objectName: "dots"
        anchors.fill: parent
        visible: SettingsKit.backdropHasDots(Look.style)
        color: P.surfaceAlt
        Accessible.ignored: true
    }
}
