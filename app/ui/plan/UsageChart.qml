// The daily usage chart, 140 high: each shown day's normal and stealth traffic stacked, the
// picked day in the accent colours, a dashed rule at the daily average with its value, the
// first, middle and last days named under a 1-point base line, and the legend when a shown
// day has stealth traffic. Time runs from the leading edge, so right to left in Persian and
// Arabic; a press or drag over the plot picks the day under the pointer. The geometry is the
// screen's; this only draws it.
import QtQuick
import QtQuick.Shapes
import Tolvo.Design
import Tolvo.Ui

Column {
    id: root

    // The dashboard's PlanDashboardScreen.
    required property var screen
    readonly property var face: screen.chart
    readonly property real barRadius: Look.signal ? 1 : 3

    spacing: 8

    Item {
        id: box
        objectName: "chartBox"
        width: root.width
        height: 140

        Item {
            id: plot
            objectName: "plot"
            width: parent.width
            height: parent.height - axis.height - 4

            Repeater {
                model: root.face.bars ?? []

                delegate: Item {
                    id: bar

                    required property var modelData
                    required property int index
                    readonly property real normalHeight: modelData.normal * plot.height
                    readonly property real stealthHeight: modelData.stealth * plot.height

                    objectName: "bar" + index
                    // Placed by hand, so mirrored by hand.
                    x: (L.rightToLeft ? 1 - modelData.x - modelData.width : modelData.x) * plot.width
                    width: modelData.width * plot.width
                    height: plot.height

                    Rectangle {
                        readonly property var tone: root.screen.barTone(Look.style, bar.modelData.picked, false)
                        objectName: "normal"
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: bar.normalHeight
                        radius: root.barRadius
                        color: P[tone.token]
                        opacity: tone.opacity
                        Accessible.role: Accessible.Graphic
                        Accessible.name: bar.modelData.normalA11y
                        Accessible.description: bar.modelData.normalValue
                    }
                    Rectangle {
                        readonly property var tone: root.screen.barTone(Look.style, bar.modelData.picked, true)
                        objectName: "stealth"
                        y: parent.height - bar.normalHeight - height
                        width: parent.width
                        height: bar.stealthHeight
                        radius: root.barRadius
                        color: P[tone.token]
                        opacity: tone.opacity
                        Accessible.role: Accessible.Graphic
                        Accessible.name: bar.modelData.stealthA11y
                        Accessible.description: bar.modelData.stealthValue
                    }
                }
            }

            // The average: a dashed rule and its value just above it at the leading side.
            Item {
                id: average
                objectName: "average"
                readonly property real ruleY: plot.height - root.face.average * plot.height

                anchors.fill: parent
                Accessible.ignored: true

                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: P.textSecondary
                        strokeWidth: 1.5
                        strokeStyle: ShapePath.DashLine
                        // In stroke widths: 4 on, 3 off.
                        dashPattern: [4 / 1.5, 3 / 1.5]
                        fillColor: "transparent"
                        capStyle: ShapePath.FlatCap
                        startX: 0
                        startY: average.ruleY
                        PathLine { x: plot.width; y: average.ruleY }
                    }
                }
                Rectangle {
                    objectName: "averageLabel"
                    anchors.left: parent.left
                    // Above the rule, and above any bar under it.
                    y: (void root.face, root.screen.averageLabelTop(width, height, plot.width, plot.height))
                    width: averageText.implicitWidth + 4
                    height: averageText.implicitHeight
                    color: Qt.rgba(P.surface.r, P.surface.g, P.surface.b, 0.85)

                    VxText {
                        id: averageText
                        anchors.left: parent.left
                        anchors.leftMargin: 2
                        text: root.face.averageText ?? ""
                        typeStyle: "caption"
                        weight: Font.DemiBold
                        numeric: true
                        color: P.textSecondary
                    }
                }
            }

            Rectangle {
                objectName: "baseLine"
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: P.border
                Accessible.ignored: true
            }

            MouseArea {
                objectName: "picker"
                anchors.fill: parent
                function pick(x) { root.screen.pickAt(L.rightToLeft ? width - x : x, width) }
                onPressed: mouse => pick(mouse.x)
                onPositionChanged: mouse => pick(mouse.x)
            }
        }

        // The first, middle and last days, each named once, under the days they name: the
        // first from its day's middle on, the middle one centred on its day, the last up to
        // its day's middle.
        Item {
            id: axis
            objectName: "axis"
            anchors.bottom: parent.bottom
            width: parent.width
            height: childrenRect.height

            Repeater {
                model: root.face.axis ?? []

                delegate: VxFontText {
                    id: label

                    required property var modelData
                    required property int index
                    // The day's middle, and the label's left edge as its anchor asks
                    // (leading and trailing mirror right to left).
                    readonly property real mark: (L.rightToLeft ? 1 - modelData.at : modelData.at) * axis.width
                    readonly property int anchor: modelData.anchor
                    readonly property bool fromMark: anchor === 0 ? !L.rightToLeft : anchor === 2 && L.rightToLeft
                    readonly property real wanted: anchor === 1 ? mark - width / 2
                                                   : fromMark ? mark : mark - width

                    objectName: "axis" + index
                    x: Math.max(0, Math.min(axis.width - width, wanted))
                    text: modelData.text
                    typeStyle: "caption"
                    weight: modelData.today ? Font.DemiBold : Font.Medium
                    color: modelData.today ? P.text : P.textSecondary
                }
            }
        }
    }

    Row {
        objectName: "legend"
        visible: root.face.legend ?? false
        spacing: 16
        Accessible.ignored: true

        Repeater {
            model: [{key: "home.mode.normal", token: "accent"},
                    {key: "home.mode.stealth", token: "accentLine"}]

            delegate: Row {
                required property var modelData
                spacing: 6

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: root.barRadius
                    color: P[parent.modelData.token]
                }
                VxText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L.t(parent.modelData.key)
                    typeStyle: "caption"
                    color: P.textSecondary
                }
            }
        }
    }
}
