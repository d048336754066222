// The caption above the card it names: footnote, semibold, "textSecondary", numeric digits in
// the signal look, inset 16 like the rows' text; an accessibility heading.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // Already localised; shown as plain text.
    property string text

    Layout.fillWidth: true
    implicitWidth: 16 + label.implicitWidth + 16
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.Heading
    Accessible.name: text

    VxText {
        id: label
        objectName: "label"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: root.text
        typeStyle: "footnote"
        weight: Font.DemiBold
        numeric: SettingsKit.numeric(Look.style)
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
