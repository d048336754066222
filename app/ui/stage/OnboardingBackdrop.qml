// The backdrop behind every stage screen: the page colour and, in the signal look, a dot
// grid reaching every edge. Decoration: hidden from accessibility.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    color: P.bg
    Accessible.ignored: true

    DotGrid {
        objectName: "dots"
        anchors.fill: parent
        visible: Look.signal
        throughEdges: true
        color: P.surfaceAlt
    }
}
