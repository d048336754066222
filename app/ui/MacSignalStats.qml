// The signal panel's statistics while the tunnel runs: the session clock, the data moved
// and the two rates, then the button to the connection details. Only the clock ticks,
// once a second; it stands still while the tunnel itself reasserts and while no window
// of the application is visible.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Home

Item {
    id: root

    readonly property var readouts: (void L.lang, HomePieces.signalReadouts(AppModel.downRate,
        AppModel.upRate, AppModel.up, AppModel.down))
    readonly property alias clock: clock

    implicitWidth: 20 + row.implicitWidth + 20
    implicitHeight: 16 + row.height + 12 + details.height + 16

    HomeCaptionState {
        id: caption
        conn: AppModel.conn
        trying: AppModel.trying
    }
    PulseTimerState {
        id: clock
        model: AppModel
        frozen: caption.frozen
        hidden: root.Environment.motionPaused
    }

    Row {
        id: row
        objectName: "readouts"
        x: 20
        y: 16
        width: root.width - 40
        spacing: 12
        // Four readouts share the width.
        readonly property real cell: (width - 3 * spacing) / 4

        HomeReadout {
            objectName: "clock"
            width: row.cell
            label: L.t("home.stats.duration")
            value: L.duration(clock.seconds)
        }
        Repeater {
            model: 3
            HomeReadout {
                required property int index
                readonly property var readout: root.readouts[index]
                objectName: "readout" + (index + 1)
                width: row.cell
                icon: readout.icon
                label: readout.label
                value: readout.value
            }
        }
    }

    HomePress {
        id: details
        objectName: "details"
        x: 20
        y: row.y + row.height + 12
        width: root.width - 40
        implicitHeight: Math.max(36, detailsLabel.implicitHeight + 8)
        fill: false
        Accessible.name: L.t("home.action.details")
        onClicked: HomePieces.openDetails(AppModel)

        background: Rectangle {
            radius: 8
            color: P.bg
            border.width: 1
            border.color: P.borderStrong
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6
                VxText {
                    id: detailsLabel
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                    text: L.t("home.action.details")
                    typeStyle: "callout"
                    weight: Font.Medium
                    color: P.text
                    maximumLineCount: 1
                }
                Chevron {
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                }
            }
        }
    }
}
