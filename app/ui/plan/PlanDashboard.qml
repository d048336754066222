// The plan and usage dashboard: the on-hold banner, the plan card with its status, meters and
// dates and the days and devices tiles (or the card without a plan), the account's usage, and
// the note on how usage is counted. It asks the service for the usage each time it comes into
// view, and again on F5, the desktop's form of pulling to refresh.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t("plan.usageTitle")
    readonly property alias screen: screen
    // Loads each time the page comes into view; off only to hold a state for a picture.
    property bool loads: true

    spacing: 12

    PlanDashboardScreen {
        id: screen
        model: AppModel
    }

    Component.onCompleted: if (loads) screen.load()
    onVisibleChanged: if (visible && loads) screen.load()

    Shortcut {
        sequence: "F5"
        enabled: root.visible && root.loads
        onActivated: screen.load()
    }

    Banner {
        objectName: "onHold"
        visible: screen.onHold
        Layout.fillWidth: true
        kind: Design.BannerKind.danger
        text: L.t("plan.status.on_hold")
    }

    PaywallPanel {
        objectName: "noPlan"
        visible: !screen.hasPlan

        VxText {
            objectName: "noPlanTitle"
            Layout.fillWidth: true
            text: L.t("plan.status.none")
            typeStyle: "title2"
            color: P.text
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        SettingsStatusPill {
            objectName: "noPlanPill"
            visible: screen.noPlanStatus !== ""
            status: screen.noPlanStatus
        }
    }

    PaywallPanel {
        objectName: "plan"
        visible: screen.hasPlan

        // The name beside the pill while both fit the width, else the pill under the name.
        RowOrColumn {
            id: nameAndStatus
            objectName: "nameAndStatus"
            Layout.fillWidth: true
            rowSpacing: 8
            columnSpacing: 4

            TextMetrics {
                id: nameMetrics
                font: planName.font
                text: planName.text
            }
            // Its natural width, wrapping only past the card's.
            VxText {
                id: planName
                objectName: "planName"
                width: Math.min(Math.ceil(nameMetrics.advanceWidth), nameAndStatus.width)
                text: screen.planName
                typeStyle: "headline"
                color: P.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            SettingsStatusPill {
                objectName: "pill"
                status: screen.status
            }
        }

        ColumnLayout {
            objectName: "planLine"
            visible: screen.serving
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: screen.lineA11y

            VxFontText {
                objectName: "lead"
                Layout.fillWidth: true
                text: screen.lead
                typeStyle: "title1"
                weight: Look.signal ? Font.DemiBold : Font.Bold
                color: P.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            // At its own width, so that it stands on the reading side.
            PlanSegments {
                objectName: "segments"
                Layout.maximumWidth: parent.width
                available: parent.width
                segments: screen.segments
                typeStyle: "footnote"
                color: P.textSecondary
                Accessible.ignored: true
            }
        }

        PlanMeterView {
            objectName: "fair"
            visible: screen.serving && screen.fair !== null
            Layout.fillWidth: true
            meter: screen.fair
            bar: true
            typeStyle: "callout"
        }

        PlanMeterView {
            objectName: "stealth"
            visible: screen.serving && screen.stealth !== null
            Layout.fillWidth: true
            Layout.topMargin: 4
            meter: screen.stealth
            bar: true
            typeStyle: "callout"
        }

        VxText {
            objectName: "period"
            Layout.fillWidth: true
            text: screen.period
            typeStyle: "footnote"
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }

        VxText {
            objectName: "resets"
            visible: screen.resets !== ""
            Layout.fillWidth: true
            text: screen.resets
            typeStyle: "footnote"
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }

    // The two tiles side by side, each as high as the taller; one under the other at the
    // accessibility text sizes.
    GridLayout {
        id: tiles
        objectName: "tiles"

        readonly property bool stacked: Typography.accessibilitySize
        readonly property real tileWidth: stacked ? width : (width - columnSpacing) / 2

        visible: screen.hasPlan
        Layout.fillWidth: true
        columns: stacked ? 1 : 2
        columnSpacing: 12
        rowSpacing: 12

        PaywallPanel {
            objectName: "daysTile"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: tiles.tileWidth
            Layout.alignment: Qt.AlignTop
            horizontalPadding: 16
            verticalPadding: 14
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: screen.daysLeft + ", " + screen.daysCaption

            Symbol {
                objectName: "calendar"
                Layout.preferredHeight: 20
                size: 17
                symbol: "calendar"
                color: P.accentText
            }
            VxFontText {
                objectName: "daysLeft"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: screen.daysLeft
                typeStyle: "title2"
                weight: Font.Bold
                numeric: true
                color: P.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            VxText {
                objectName: "daysCaption"
                Layout.fillWidth: true
                text: screen.daysCaption
                typeStyle: "footnote"
                color: P.textSecondary
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }

        PaywallPressButton {
            id: devicesTile
            objectName: "devicesTile"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: tiles.tileWidth
            Layout.alignment: Qt.AlignTop
            Accessible.name: screen.devicesA11y
            onClicked: screen.openDevices()

            contentItem: PaywallPanel {
                horizontalPadding: 16
                verticalPadding: 14
                spacing: 2
                Accessible.ignored: true

                Item {
                    id: slotRow
                    objectName: "slotRow"

                    readonly property int count: screen.slotMarks.length
                    readonly property real markWidth: count === 0
                        ? 0 : Math.max(1, Math.min(11, (width - chevron.width - 8
                                                        - 4 * (count - 1)) / count))

                    Layout.fillWidth: true
                    implicitHeight: 20

                    Item {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: marks.implicitWidth
                        height: marks.implicitHeight

                        // Slots fill from the left in every language.
                        Row {
                            id: marks
                            objectName: "marks"
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true
                            spacing: 4

                            Repeater {
                                model: screen.slotMarks

                                delegate: SettingsShape {
                                    required property bool modelData
                                    required property int index

                                    objectName: "mark" + index
                                    width: slotRow.markWidth
                                    height: 17
                                    face: PaywallKit.slot(Look.style, modelData)
                                }
                            }
                        }
                    }

                    Chevron {
                        id: chevron
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                VxFontText {
                    objectName: "devices"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: screen.devices
                    typeStyle: "title2"
                    weight: Font.Bold
                    numeric: true
                    color: P.text
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
                VxText {
                    objectName: "devicesFree"
                    Layout.fillWidth: true
                    text: screen.devicesFree
                    typeStyle: "footnote"
                    color: P.textSecondary
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The usage: a spinner until the first load ends, a message while there are no days to
    // show, else the chart card and the device card.
    Item {
        objectName: "usageWaiting"
        visible: !screen.hasDays && !screen.loaded
        Layout.fillWidth: true
        implicitHeight: 96

        Spinner {
            anchors.centerIn: parent
            size: 20
            color: P.textSecondary
            running: parent.visible
        }
    }

    // At least 96 high with its padding, the text in the middle.
    PaywallPanel {
        objectName: "usageMessage"
        visible: !screen.hasDays && screen.loaded

        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(64, message.implicitHeight)

            VxText {
                id: message
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: L.t(screen.failed ? "error.generic" : "usage.empty")
                typeStyle: "callout"
                color: P.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    PaywallPanel {
        objectName: "chartCard"
        visible: screen.hasDays
        topPadding: 4
        bottomPadding: 16
        spacing: 8

        Item {
            objectName: "chartHeader"
            Layout.fillWidth: true
            implicitHeight: Math.max(30, chartTitle.implicitHeight, viewSwitch.implicitHeight)

            VxText {
                id: chartTitle
                anchors.left: parent.left
                anchors.right: viewSwitch.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: L.t("plan.chart.title")
                typeStyle: "headline"
                color: P.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            // Reaches 8 past the trailing edge, so that its text lines up with the rows below.
            PaywallPressButton {
                id: viewSwitch
                objectName: "viewSwitch"
                anchors.right: parent.right
                anchors.rightMargin: -8
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: switchLabel.text
                onClicked: screen.toggleTable()

                contentItem: Item {
                    implicitWidth: switchLabel.implicitWidth + 16
                    implicitHeight: Math.max(30, switchLabel.implicitHeight)

                    VxFontText {
                        id: switchLabel
                        anchors.centerIn: parent
                        text: L.t(screen.table ? "plan.chart.showChart" : "plan.chart.showTable")
                        typeStyle: "callout"
                        weight: Font.DemiBold
                        color: P.accentText
                    }
                }
            }
        }

        Rectangle {
            id: stepper
            objectName: "stepper"

            readonly property var face: screen.stepper

            Layout.fillWidth: true
            implicitHeight: Math.max(44, readout.implicitHeight + 8)
            radius: Look.signal ? 6 : 10
            color: Look.signal ? P.surfaceAlt : P.bg

            component StepButton: T.AbstractButton {
                id: stepButton
                property string symbol
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        size: 17
                        symbol: stepButton.symbol
                        color: stepButton.enabled ? P.text : P.textTertiary
                        opacity: stepButton.enabled ? 1 : 0.5
                    }
                }
            }

            StepButton {
                id: previous
                objectName: "previous"
                anchors.left: parent.left
                symbol: "chevron.backward"
                enabled: stepper.face.previous ?? false
                Accessible.name: L.t("plan.chart.previous")
                onClicked: screen.step(-1)
            }

            Column {
                id: readout
                objectName: "readout"
                anchors.left: previous.right
                anchors.right: next.left
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                topPadding: 4
                bottomPadding: 4
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: stepper.face.a11y ?? ""

                // The date and the total side by side while they fit, else one over the other.
                Grid {
                    anchors.horizontalCenter: parent.horizontalCenter
                    columns: pickedDate.implicitWidth + pickedTotal.implicitWidth <= readout.width ? 2 : 1
                    horizontalItemAlignment: Grid.AlignHCenter
                    Accessible.ignored: true

                    VxFontText {
                        id: pickedDate
                        objectName: "pickedDate"
                        text: stepper.face.date ?? ""
                        typeStyle: "callout"
                        weight: Font.DemiBold
                        numeric: true
                        color: P.text
                    }
                    VxFontText {
                        id: pickedTotal
                        objectName: "pickedTotal"
                        text: stepper.face.total ?? ""
                        typeStyle: "callout"
                        weight: Font.Bold
                        numeric: true
                        color: P.text
                    }
                }
                VxText {
                    objectName: "pickedTraffic"
                    width: parent.width
                    text: stepper.face.traffic ?? ""
                    typeStyle: "caption"
                    weight: Font.Normal
                    numeric: true
                    color: P.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }

            StepButton {
                id: next
                objectName: "next"
                anchors.right: parent.right
                symbol: "chevron.forward"
                enabled: stepper.face.next ?? false
                Accessible.name: L.t("plan.chart.next")
                onClicked: screen.step(1)
            }
        }

        UsageChart {
            objectName: "chart"
            visible: !screen.table
            Layout.fillWidth: true
            screen: root.screen
        }

        // The shown days newest first, in two columns, or one at the accessibility sizes.
        GridLayout {
            objectName: "dayTable"
            visible: screen.table
            Layout.fillWidth: true
            columns: Typography.accessibilitySize ? 1 : 2
            columnSpacing: 20
            rowSpacing: 2

            Repeater {
                model: screen.table ? screen.dayRows : []

                delegate: Item {
                    required property var modelData
                    required property int index

                    objectName: "dayRow" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: Math.max(22, dayDate.implicitHeight, dayTotal.implicitHeight)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.date + ", " + modelData.total

                    VxText {
                        id: dayDate
                        anchors.left: parent.left
                        anchors.right: dayTotal.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.date
                        typeStyle: "footnote"
                        color: P.textSecondary
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    VxText {
                        id: dayTotal
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.total
                        typeStyle: "footnote"
                        weight: Font.DemiBold
                        numeric: true
                        color: P.text
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    DeviceUsageCard {
        objectName: "deviceCard"
        visible: screen.hasDays
        screen: root.screen
    }

    VxText {
        objectName: "note"
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: L.t("usage.note")
        typeStyle: "footnote"
        color: P.textTertiary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }
}
