// The menu-bar panel's status block: the connect ring (the resting mark under a dashed
// circle while the plan is paused, with no action), the headline, which cross-fades when it
// changes, the sub text, and while a tunnel is up its duration and rates, re-read on every
// tick. `toggle` is the ring's action.
import QtQuick
import QtQuick.Shapes
import Tolvo.Design
import Tolvo.Home
import Tolvo.Model
import Tolvo.Panel
import Tolvo.Ui

Column {
    id: root

    // The home state the panel computed.
    required property HomeStatusView state
    readonly property alias readouts: live

    signal toggle()

    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 12
    spacing: 4

    readonly property real room: width - leftPadding - rightPadding

    PanelReadouts {
        id: live
        model: AppModel
        conn: root.state.conn
    }

    // The paused mark: no connect action while the plan does not allow one.
    LeftToRightOnly {
        objectName: "pausedMark"
        visible: root.state.paused
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72 + 2 * 12
        height: 72 + 2 * 12

        LogoMark {
            anchors.centerIn: parent
            height: 34
            width: 34 * 60 / 68
            color: P.textTertiary
        }
        Shape {
            x: 12
            y: 12
            width: 72
            height: 72
            // Stroked inside the square's edge.
            ShapePath {
                strokeColor: P.textTertiary
                strokeWidth: 1.5
                strokeStyle: ShapePath.DashLine
                // In stroke widths: 5 on, 4 off.
                dashPattern: [5 / 1.5, 4 / 1.5]
                capStyle: ShapePath.FlatCap
                joinStyle: ShapePath.MiterJoin
                miterLimit: 10
                fillColor: "transparent"
                startX: 36
                startY: 0.75
                PathArc {
                    x: 36
                    y: 72 - 0.75
                    radiusX: 36 - 0.75
                    radiusY: 36 - 0.75
                }
                PathArc {
                    x: 36
                    y: 0.75
                    radiusX: 36 - 0.75
                    radiusY: 36 - 0.75
                }
            }
        }
    }

    RingView {
        objectName: "ring"
        visible: !root.state.paused
        anchors.horizontalCenter: parent.horizontalCenter
        extent: 128
        conn: root.state.conn
        dimmed: !AppModel.online
        paused: false
        label: root.state.ringLabel
        value: root.state.ringValue
        onAction: root.toggle()
    }

    Item {
        id: headline
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(Math.max(now.implicitWidth, was.opacity > 0 ? was.implicitWidth : 0),
                        root.room)
        height: Math.max(now.height, was.opacity > 0 ? was.height : 0)
        Accessible.role: Accessible.Heading
        Accessible.name: root.state.headline

        // The headline that is leaving.
        HeadlineText {
            id: was
            opacity: 0
        }
        HeadlineText {
            id: now
            objectName: "headline"
            property string shown
            text: root.state.headline
            onTextChanged: {
                if (shown !== "") {
                    was.text = shown;
                    fade.restart();
                }
                shown = text;
            }
        }
        ParallelAnimation {
            id: fade
            NumberAnimation { target: was; property: "opacity"; from: 1; to: 0; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
            NumberAnimation { target: now; property: "opacity"; from: 0; to: 1; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
        }
    }

    VxText {
        objectName: "sub"
        visible: root.state.hasSub
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.room)
        text: root.state.sub
        typeStyle: "footnote"
        color: P.textSecondary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    // The readouts and their timeline exist only while the tunnel is up.
    Loader {
        objectName: "readouts"
        active: live.shown
        visible: active
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: Item {
            id: block
            // The figures on one line while it fits, else the duration over the rates.
            readonly property int split: live.firstLine(measure.implicitWidth, root.room)
            implicitWidth: Math.min(lines.implicitWidth, root.room)
            implicitHeight: 4 + lines.implicitHeight

            Timer {
                interval: live.interval
                running: true
                repeat: true
                onTriggered: live.tick()
            }
            Component.onCompleted: live.tick()

            // The one line, measured and never shown.
            Row {
                id: measure
                opacity: 0
                spacing: 12
                Repeater {
                    model: live.figures
                    delegate: Figure {
                        Accessible.ignored: true
                    }
                }
            }
            Column {
                id: lines
                y: 4
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    Repeater {
                        model: live.figures.slice(0, block.split)
                        delegate: Figure {}
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: block.split < live.figures.length
                    spacing: 12
                    Repeater {
                        model: live.figures.slice(block.split)
                        delegate: Figure {}
                    }
                }
            }
        }
    }

    // One readout: its symbol, if any, and its value, spoken as the label and the value.
    component Figure: Row {
        required property var modelData
        spacing: 3
        Accessible.role: Accessible.StaticText
        Accessible.name: modelData.label
        Accessible.description: modelData.value

        Symbol {
            visible: parent.modelData.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            size: 9
            symbol: parent.modelData.icon
            color: P.textSecondary
        }
        VxText {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.modelData.value
            typeStyle: "caption"
            weight: Font.Medium
            numeric: true
            color: P.text
            Accessible.ignored: true
        }
    }

    component HeadlineText: VxText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.room)
        typeStyle: "headline"
        color: P.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }
}
