// One usage meter: its bar (when asked and the meter has a fraction) over its lines. The
// first line takes `typeStyle`, later lines are captions; each is coloured by its tone and
// wraps rather than being cut. One accessibility element reading the lines in order.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Column {
    id: root

    // A meter as the plan views hand it over: {hasFraction, fraction, warning, lines}.
    property var meter: null
    property bool bar: false
    property string typeStyle: "footnote"
    readonly property var lines: meter ? meter.lines : []

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: lines.map(l => l.text).join(", ")

    PlanMeterBar {
        objectName: "bar"
        visible: root.bar && !!root.meter && root.meter.hasFraction
        width: root.width
        fraction: root.meter ? root.meter.fraction : 0
        warning: root.meter ? root.meter.warning : false
    }
    Column {
        width: root.width
        spacing: 2
        Repeater {
            model: root.lines.length
            VxText {
                required property int index
                readonly property var line: root.lines[index]
                readonly property var face: PlanMeterRules.line(index, line.tone, root.typeStyle)
                objectName: "line" + index
                width: parent.width
                Accessible.ignored: true
                text: line.text
                typeStyle: face.typeStyle
                weight: face.weight
                color: P[face.color]
                wrapMode: Text.Wrap
            }
        }
    }
}
