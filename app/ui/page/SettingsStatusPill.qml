// The plan status pill: a check on "accentSoft" for the status "active" exactly, the danger
// octagon on "dangerSoft" for any other; the text of "plan.status." and the status as it
// arrives. It keeps its own size: never stretched, never truncated.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // The entitlement's status word, such as "active" or "on_hold".
    property string status
    readonly property var pill: SettingsKit.pill(status)
    readonly property color foreground: P[pill.foreground]

    implicitWidth: 8 + row.implicitWidth + 8
    implicitHeight: 3 + row.implicitHeight + 3
    width: implicitWidth
    height: implicitHeight
    Layout.fillWidth: false
    Layout.preferredWidth: implicitWidth
    Layout.minimumWidth: implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    OutlinedShape {
        anchors.fill: parent
        fill: P[root.pill.background]
        radius: SettingsKit.pillRadius(Look.style)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3

        Symbol {
            objectName: "glyph"
            anchors.verticalCenter: parent.verticalCenter
            size: 10
            symbol: root.pill.symbol
            color: root.foreground
        }
        VxFontText {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: L.t(root.pill.key)
            typeStyle: "caption"
            weight: Font.DemiBold
            numeric: SettingsKit.numeric(Look.style)
            color: root.foreground
            Accessible.ignored: true
        }
    }
}
