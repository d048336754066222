// The pulse look's readouts card: the down rate, the up rate and this session's data side
// by side, stacked at the accessibility text sizes without being rebuilt, then a chevron.
// A tap opens the connection details. One accessibility element.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

HomePress {
    id: root

    // The application model: its rates and byte counts.
    property var model
    readonly property real downRate: model ? model.downRate : 0
    readonly property real upRate: model ? model.upRate : 0
    readonly property real upBytes: model ? model.up : 0
    readonly property real downBytes: model ? model.down : 0
    readonly property var readouts: (void L.lang, HomePieces.readouts(downRate, upRate, upBytes, downBytes))
    readonly property bool stacked: HomePieces.stacked(SystemTraits.typeSize)

    implicitWidth: 18 + grid.implicitWidth + 8 + chevron.implicitWidth + 14
    implicitHeight: Math.max(74, grid.implicitHeight + 24)
    Accessible.name: L.t("home.action.details")
    Accessible.description: (void L.lang, HomePieces.readoutsA11y(downRate, upRate, upBytes, downBytes))
    onClicked: HomePieces.openDetails(model)

    background: Rectangle {
        radius: Look.signal ? 8 : 20
        color: P.surface
        border.width: 1
        border.color: P.border
    }
    contentItem: Item {
        Grid {
            id: grid
            objectName: "readouts"
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            columns: root.stacked ? 1 : 3
            spacing: 8
            verticalItemAlignment: Grid.AlignVCenter
            // Readouts share the width equally side by side.
            readonly property real cell: root.stacked ? width : (width - 16) / 3

            Repeater {
                model: 3
                HomeReadout {
                    required property int index
                    readonly property var readout: root.readouts[index]
                    objectName: "readout" + index
                    width: grid.cell
                    Accessible.ignored: true
                    icon: readout.icon
                    label: readout.label
                    value: readout.value
                }
            }
        }
        Chevron {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
