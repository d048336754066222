// The signal panel's statistics while the tunnel runs: the session clock, the data moved
// and the two rates, then the button to the connection details. Only the clock ticks,
// once a second; it stands still while the tunnel itself reasserts and while no window
// of the application is visible.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Home
import Tolvo.Ui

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
        // Each readout takes what it needs and an equal share of what is left; short of
        // room, all give up the same part, and their values shrink before they are cut.
        readonly property real room: width - 3 * spacing
        readonly property real need: clockReadout.implicitWidth + dataReadout.implicitWidth
            + downReadout.implicitWidth + upReadout.implicitWidth
        function cell(readout) {
            if (need <= 0)
                return room / 4
            return need <= room ? readout.implicitWidth + (room - need) / 4
                                : readout.implicitWidth * room / need
        }

        HomeReadout {
            id: clockReadout
            objectName: "clock"
            width: row.cell(this)
            label: L.t("home.stats.duration")
            value: L.duration(clock.seconds)
        }
        HomeReadout {
            id: dataReadout
            objectName: "readout1"
            width: row.cell(this)
            icon: root.readouts[0].icon
            label: root.readouts[0].label
            value: root.readouts[0].value
        }
        HomeReadout {
            id: downReadout
            objectName: "readout2"
            width: row.cell(this)
            icon: root.readouts[1].icon
            label: root.readouts[1].label
            value: root.readouts[1].value
        }
        HomeReadout {
            id: upReadout
            objectName: "readout3"
            width: row.cell(this)
            icon: root.readouts[2].icon
            label: root.readouts[2].label
            value: root.readouts[2].value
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
