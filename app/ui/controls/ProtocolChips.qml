// The protocols a location offers as small chips: WireGuard first, then VLESS, other names
// ignored; each text isolated left to right, never compressed. Laid out left to right.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    // Protocol names as the service spells them.
    property var protocols: []
    readonly property var keys: FlagNames.chipKeys(protocols)

    implicitWidth: row.implicitWidth
    implicitHeight: keys.length > 0 ? 20 : 0

    Row {
        id: row
        spacing: 4
        Repeater {
            model: root.keys
            Rectangle {
                required property string modelData
                objectName: "chip"
                width: label.implicitWidth + 12
                height: 20
                radius: Look.signal ? 3 : 6
                color: P.surfaceAlt
                Text {
                    id: label
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: L.ltr(L.t(parent.modelData))
                    // A fixed size: it does not follow the text size.
                    font: (Typography.revision, Typography.fixedFont(11, Font.Medium, true))
                    color: P.textSecondary
                }
            }
        }
    }
}
