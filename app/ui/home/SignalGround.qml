// The signal look's ground under the whole home column: the background colour with a fine
// grid of 2-point dots every 16 points. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    color: P.bg
    Accessible.ignored: true

    DotGrid {
        objectName: "dots"
        anchors.fill: parent
        color: P.surfaceAlt
    }
}
