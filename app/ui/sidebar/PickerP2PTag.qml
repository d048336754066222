// The tag on the row of a location that allows file sharing: its fixed text isolated left
// to right in the monospaced face at 11 points, on a small rounded fill. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    implicitWidth: label.implicitWidth + 12
    implicitHeight: 20
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: Look.signal ? 3 : 6
        color: P.surfaceAlt
    }
    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: L.ltr(L.raw("picker.row.p2p"))
        // A fixed size: it does not follow the text size.
        font: (Typography.revision, Typography.fixedFont(11, Font.Medium, true))
        color: P.textSecondary
    }
}
