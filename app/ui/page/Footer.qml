// The explanation under a settings card: already localised, set as plain text in the
// secondary colour, inset 16 on both sides and wrapped over as many lines as it needs.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string text

    Layout.fillWidth: true
    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.height

    VxText {
        id: label
        objectName: "text"
        x: 16
        width: root.width - 32
        text: root.text
        typeStyle: "caption"
        weight: Font.Normal
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }
}
