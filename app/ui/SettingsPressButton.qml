// A button in the settings press style, for rows and links: its content (`contentItem`) drawn as
// it is, "surfaceAlt" behind it while pressed, and the hover wash behind it while the pointer is
// over an enabled button. A disabled button gets no other change.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design

T.AbstractButton {
    id: root

    // Rounds the pressed fill to a content of rounded shape; 0 for a row.
    property real radius: 0

    Layout.fillWidth: true
    hoverEnabled: true
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    background: Item {
        MacHover {
            objectName: "hover"
            anchors.fill: parent
            row: true
        }
        Rectangle {
            objectName: "pressFill"
            anchors.fill: parent
            radius: root.radius
            color: P[SettingsKit.pressFill(root.down)] ?? "transparent"
        }
    }
}
