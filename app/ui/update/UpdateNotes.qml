// The release notes of the update screens, shown only when there are notes. The isometric
// design ("H") rules its list, marks each row with a ruler tick and dashes a line between
// rows; the instrument design ("I") spaces its list and marks each row with a bracketed
// square, still when there is no heading. The heading and rows rise in one after another.
import QtQuick
import QtQuick.Shapes
import Tolvo.Design
import Tolvo.Illustration
import Tolvo.Ui

Column {
    id: root

    property string design: Look.signal ? "I" : "H"
    property var notes: []
    // In a sheet rather than on the update-required screen.
    property bool sheet: true
    property bool heading: true
    // The first row's rise delay and the step for each further row, in seconds.
    property var rows: [0, 0]
    property real headDelay: 0
    property real dur: 0.5
    // The clock time at which the first row's mark starts.
    property real mark: 0
    property date updateStart
    property bool motionPaused: false

    readonly property bool instrument: design === "I"
    readonly property bool hasNotes: (notes ?? []).length > 0

    visible: hasNotes
    spacing: instrument ? (sheet ? 8 : 10) : 0

    Item {
        id: headRow
        visible: root.hasNotes && root.heading
        width: root.width
        height: visible ? head.height + (root.instrument ? 0 : (root.sheet ? 4 : 6)) : 0

        Rise {
            id: head
            anchors.left: parent.left
            width: headText.implicitWidth
            height: headText.implicitHeight
            delay: root.headDelay
            dy: 8
            dur: root.dur

            UText {
                id: headText
                readonly property bool rtlSheet: root.instrument && L.rightToLeft && root.sheet
                text: L.t("update.notes")
                base: rtlSheet ? 14 : 13
                weight: !root.instrument || rtlSheet ? Font.DemiBold : Font.Medium
                color: root.instrument ? P.accent : P.accentText
                line: 18
                rtlLine: root.instrument && root.sheet ? 20 : 0
                mono: root.instrument && !L.rightToLeft
                Accessible.role: Accessible.Heading
            }
        }

        // The rule beside the heading is there from the start.
        Rectangle {
            visible: !root.instrument
            anchors.left: head.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            y: (head.height - height) / 2
            height: 1
            color: P.border
        }
    }

    Repeater {
        model: root.hasNotes ? root.notes : []

        delegate: Rise {
            id: row

            required property int index
            required property string modelData

            width: root.width
            height: body.height
            delay: root.rows[0] + root.rows[1] * index
            dy: 8
            dur: root.dur

            Item {
                id: body
                width: row.width
                height: root.instrument ? Math.max(3 + 16, note.implicitHeight)
                                        : Math.max(40, Math.max(16, note.implicitHeight) + 12)

                // Between rows: a dashed line along the top of every row after the first.
                Shape {
                    visible: !root.instrument && row.index > 0
                    width: body.width
                    height: 1
                    ShapePath {
                        strokeColor: P.border
                        strokeWidth: 1
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [3, 3]
                        capStyle: ShapePath.FlatCap
                        fillColor: "transparent"
                        startX: 0
                        startY: 0.5
                        PathLine { x: body.width; y: 0.5 }
                    }
                }

                TickMark {
                    id: tick
                    visible: !root.instrument
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    i: row.index
                    delay: root.mark + 0.08 * row.index
                    updateStart: root.updateStart
                    motionPaused: root.motionPaused
                    Accessible.ignored: true
                }

                BitMark {
                    id: square
                    visible: root.instrument
                    anchors.left: parent.left
                    y: 3
                    width: implicitWidth
                    height: implicitHeight
                    delay: root.mark + 0.15 * row.index
                    still: !root.heading
                    updateStart: root.updateStart
                    motionPaused: root.motionPaused
                    Accessible.ignored: true
                }

                UText {
                    id: note
                    anchors.left: parent.left
                    anchors.leftMargin: 16 + 12
                    anchors.right: parent.right
                    y: root.instrument ? 0 : (body.height - height) / 2
                    text: row.modelData
                    base: 15
                    line: root.instrument ? (root.sheet ? 23 : 21) : (root.sheet ? 21 : 20)
                    rtlLine: root.sheet ? (root.instrument ? 23 : 22) : 0
                    color: P.text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
