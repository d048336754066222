// A card of a settings page: "surface" with a thin "border", or with `dashed` the placeholder
// form (no fill, a dashed outline). It adds no padding: its content stacks at the leading edge
// with no spacing, takes the card's width when it sets Layout.fillWidth, and is clipped to it;
// the rows round their fills into its corners (SettingsPressButton).
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property bool dashed: false
    default property alias content: column.data
    readonly property var face: SettingsKit.card(Look.style, dashed)
    // Rows at the card's edges round their press and hover fills with it.
    readonly property real settingsCardRadius: face.radius

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    SettingsShape {
        objectName: "ground"
        anchors.fill: parent
        face: root.face
        drawOutline: false
    }

    Item {
        anchors.fill: parent
        clip: true

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0
        }
    }

    SettingsShape {
        objectName: "edge"
        anchors.fill: parent
        face: root.face
        drawFill: false
    }
}
