// The dashboard's card: its content stacked at the leading edge, padded, on "surface" in the
// settings card's rounded shape with a 1-point "border" inside the edge. Content that takes
// the full width sets Layout.fillWidth.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    default property alias content: column.data
    property alias spacing: column.spacing
    property real horizontalPadding: 16
    property real verticalPadding: 16
    property real topPadding: verticalPadding
    property real bottomPadding: verticalPadding

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 2 * horizontalPadding
    implicitHeight: topPadding + column.implicitHeight + bottomPadding

    SettingsShape {
        objectName: "panel"
        anchors.fill: parent
        face: PaywallKit.panel(Look.style)
    }

    ColumnLayout {
        id: column
        x: root.horizontalPadding
        y: root.topPadding
        width: root.width - 2 * root.horizontalPadding
        spacing: 8
    }
}
