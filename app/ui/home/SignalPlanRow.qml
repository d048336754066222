// The signal look's plan row. While the plan serves: the plan's lead with its segments
// (stacked at the accessibility text sizes, the same items moved), a chevron, then both
// meters with their bars, clear of the chevron column; otherwise the one-line plan
// summary. The stale line closes it. Filled while pressed; one accessibility element.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

HomePress {
    id: root

    // The application model; `plan` follows it unless a host gives its own.
    property var model
    property HomePlanView plan: ownPlan
    readonly property bool stacked: HomePieces.stacked(SystemTraits.typeSize)

    HomePlanView {
        id: ownPlan
        model: root.model ?? null
    }

    fill: true
    implicitWidth: 340
    implicitHeight: Math.max(64, column.implicitHeight + 24)
    Accessible.name: plan.a11y
    onClicked: plan.tap()

    background: Item {
        readonly property real radius: 0
    }
    contentItem: Item {
        Column {
            id: column
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Item {
                objectName: "summary"
                visible: !root.plan.serving
                width: parent.width
                implicitHeight: Math.max(summaryLine.implicitHeight, summaryChevron.implicitHeight)
                height: implicitHeight
                HomePlanLine {
                    id: summaryLine
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    // Only as wide as it is, so that it keeps to the leading edge.
                    width: Math.min(implicitWidth, parent.width - 8 - 8 - summaryChevron.width)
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
                spacing: 8

                // The lead and the segments, then the chevron.
                Item {
                    id: first
                    width: parent.width
                    readonly property real lineWidth: width - 4 - chevron.width
                    // Side by side, the segments keep to the trailing end, at least 24 from
                    // the lead (a spacer of 8 with 8 on each side), their baselines on the lead's.
                    readonly property real rowLead: Math.max(lead.baselineOffset, segments.firstBaseline)
                    implicitHeight: root.stacked
                        ? lead.height + 4 + segments.height
                        : Math.max(rowLead - lead.baselineOffset + lead.height,
                                   rowLead - segments.firstBaseline + segments.height)
                    height: implicitHeight
                    function lx(x, w) { return L.rightToLeft ? width - x - w : x; }

                    VxFontText {
                        id: lead
                        objectName: "lead"
                        x: first.lx(0, width)
                        y: root.stacked ? 0 : first.rowLead - baselineOffset
                        width: Math.min(implicitWidth, first.lineWidth)
                        text: root.plan.lead
                        typeStyle: "title2"
                        color: P.text
                        wrapMode: Text.Wrap
                    }
                    PlanSegments {
                        id: segments
                        objectName: "segments"
                        readonly property real firstBaseline: baselineOffset
                        available: root.stacked ? first.lineWidth : first.lineWidth - lead.width - 24
                        width: implicitWidth
                        x: root.stacked ? first.lx(0, width) : first.lx(first.lineWidth - width, width)
                        y: root.stacked ? lead.height + 4 : first.rowLead - firstBaseline
                        segments: root.plan.segments
                        typeStyle: "footnote"
                        color: P.text
                    }
                    Chevron {
                        id: chevron
                        x: first.lx(first.width - width, width)
                        y: (root.stacked ? lead.height : first.height) / 2 - height / 2
                    }
                }

                Column {
                    objectName: "meters"
                    anchors.left: parent.left
                    width: parent.width - 30
                    spacing: 4
                    PlanMeterView {
                        objectName: "fairMeter"
                        visible: !!root.plan.fair
                        width: parent.width
                        meter: root.plan.fair ?? null
                        bar: true
                        typeStyle: "footnote"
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
}
