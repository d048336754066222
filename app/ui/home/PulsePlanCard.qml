// The pulse look's plan card. While the plan serves: the fair-use gauge, the plan's lead
// (with the fair-use meter unless it warns, and the end date of a plan that ends), the days
// left and devices, then the warning fair-use meter in a row of its own and the stealth
// meter under a divider; otherwise the one-line plan summary. The stale line closes it.
// A tap runs the plan's tap; one accessibility element.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

HomePress {
    id: root

    // The application model; `plan` follows it unless a host gives its own.
    property var model
    property HomePlanView plan: ownPlan
    readonly property bool stacked: HomePieces.planTopStacked(SystemTraits.typeSize, leadTitle.implicitWidth,
                                                              top.regularRoom)

    HomePlanView {
        id: ownPlan
        model: root.model ?? null
    }

    implicitWidth: 340
    implicitHeight: Math.max(72, column.implicitHeight + 24)
    Accessible.name: plan.a11y
    onClicked: plan.tap()

    background: Rectangle {
        radius: Look.signal ? 8 : 20
        color: P.surface
        border.width: 1
        border.color: P.border
    }
    contentItem: Item {
        Column {
            id: column
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            // The one-line summary of a plan that does not serve.
            Item {
                objectName: "summary"
                visible: !root.plan.serving
                width: parent.width
                implicitHeight: Math.max(line.implicitHeight, summaryChevron.implicitHeight)
                height: implicitHeight
                HomePlanLine {
                    id: line
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    // Only as wide as it is, so that it keeps to the leading edge.
                    width: Math.min(implicitWidth, parent.width - 8 - 12 - summaryChevron.width)
                    kind: root.plan.kind
                    message: root.plan.blockedText
                    Accessible.ignored: true
                }
                Chevron {
                    id: summaryChevron
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Column {
                objectName: "serving"
                visible: root.plan.serving
                width: parent.width
                spacing: 12

                // Gauge, lead, facts and chevron in one row; at accessibility sizes the facts
                // and chevron move to a second row.
                Item {
                    id: top
                    objectName: "top"
                    width: parent.width
                    readonly property real factsWidth: days.width + 12 + devices.width
                    // The lead's width beside the facts.
                    readonly property real regularRoom: width - 52 - 12 - 4 - 12 - factsWidth - 12 - chevron.width
                    readonly property real firstHeight: Math.max(gauge.height, lead.implicitHeight,
                                                                 root.stacked ? 0 : Math.max(days.implicitHeight, devices.implicitHeight, chevron.height))
                    readonly property real secondHeight: root.stacked ? Math.max(days.implicitHeight, devices.implicitHeight, chevron.height) : 0
                    implicitHeight: firstHeight + (root.stacked ? 8 + secondHeight : 0)
                    height: implicitHeight
                    readonly property real secondY: firstHeight + 8
                    // The leading-edge x of a piece `w` wide at `x` from the leading edge.
                    function lx(x, w) { return L.rightToLeft ? width - x - w : x; }

                    LeftToRightOnly {
                        id: gauge
                        objectName: "gauge"
                        x: top.lx(0, width)
                        y: (top.firstHeight - height) / 2
                        width: 40
                        height: 40
                        Accessible.ignored: true
                        MarkArc {
                            objectName: "track"
                            anchors.fill: parent
                            anchors.margins: 2 - margin
                            lineWidth: 4
                            trim: 1
                            color: P.surfaceAlt
                        }
                        MarkArc {
                            objectName: "arc"
                            anchors.fill: parent
                            anchors.margins: 2 - margin
                            lineWidth: 4
                            roundCap: true
                            angle: -90
                            trim: root.plan.gaugeArc
                            color: root.plan.gaugeWarning ? P.warning : P.ringConnected
                        }
                    }

                    Column {
                        id: lead
                        objectName: "lead"
                        readonly property real room: root.stacked ? top.width - 52 : top.regularRoom
                        x: top.lx(52, width)
                        y: (top.firstHeight - height) / 2
                        width: Math.max(0, room)
                        spacing: 2
                        VxFontText {
                            id: leadTitle
                            width: parent.width
                            text: root.plan.lead
                            typeStyle: "title2"
                            color: P.text
                            wrapMode: Text.Wrap
                        }
                        PlanMeterView {
                            objectName: "leadMeter"
                            visible: root.plan.fairInLead
                            width: parent.width
                            meter: root.plan.fair ?? null
                            bar: false
                            typeStyle: "footnote"
                        }
                        VxText {
                            objectName: "endLine"
                            visible: root.plan.endLine !== ""
                            width: parent.width
                            text: root.plan.endLine
                            typeStyle: "caption"
                            weight: Font.Medium
                            color: P.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }

                    Fact {
                        id: days
                        objectName: "days"
                        minWidth: 38
                        x: root.stacked ? top.lx(0, width) : top.lx(top.width - chevron.width - 12 - devices.width - 12 - width, width)
                        y: root.stacked ? top.secondY + (top.secondHeight - height) / 2 : (top.firstHeight - height) / 2
                        value: root.plan.daysValue
                        label: root.plan.daysLabel
                    }
                    Fact {
                        id: devices
                        objectName: "devices"
                        minWidth: 48
                        x: root.stacked ? top.lx(days.width + 20, width) : top.lx(top.width - chevron.width - 12 - width, width)
                        y: days.y
                        value: root.plan.devicesValue
                        label: root.plan.devicesLabel
                    }
                    Chevron {
                        id: chevron
                        x: top.lx(top.width - width, width)
                        y: root.stacked ? top.secondY + (top.secondHeight - height) / 2 : (top.firstHeight - height) / 2
                    }
                }

                PlanMeterView {
                    objectName: "fairRow"
                    visible: root.plan.fairWarns
                    width: parent.width
                    meter: root.plan.fair ?? null
                    bar: false
                    typeStyle: "footnote"
                }

                Rectangle {
                    objectName: "divider"
                    visible: !!root.plan.stealth
                    width: parent.width
                    height: 1
                    color: P.border
                    Accessible.ignored: true
                }
                PlanMeterView {
                    objectName: "stealthMeter"
                    visible: !!root.plan.stealth
                    width: parent.width
                    meter: root.plan.stealth ?? null
                    bar: true
                    typeStyle: "footnote"
                }
            }

            VxText {
                objectName: "stale"
                visible: root.plan.stale !== ""
                width: parent.width
                text: root.plan.stale
                typeStyle: "caption"
                weight: Font.Medium
                color: P.textTertiary
                wrapMode: Text.Wrap
            }
        }
    }

    // A value over its label, at their natural sizes.
    component Fact: Column {
        property string value
        property string label
        property real minWidth: 0
        width: Math.max(minWidth, implicitWidth)
        spacing: 2
        VxFontText {
            anchors.left: parent.left
            text: parent.value
            typeStyle: "body"
            weight: Font.DemiBold
            numeric: true
            color: P.text
        }
        VxText {
            anchors.left: parent.left
            text: parent.label
            typeStyle: "caption"
            weight: Font.Medium
            color: P.textSecondary
        }
    }
}
