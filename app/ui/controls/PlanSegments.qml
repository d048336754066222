// The plan line's segments (days left, devices, end date): one row with thin separators
// when it fits the width offered, else a column without them. Texts are never cut: in the
// column one wider than the width offered wraps.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property var segments: []
    property string typeStyle: "footnote"
    property color color: P.text
    // The width the host offers; the row is chosen only when it fits.
    property real available: width
    readonly property bool row: PlanMeterRules.segmentsFit(measures.widths, available)

    implicitWidth: row ? rowLayout.implicitWidth : columnLayout.implicitWidth
    implicitHeight: row ? rowLayout.implicitHeight : columnLayout.implicitHeight
    // The first text's, which stands at the top in either layout.
    baselineOffset: repeater.count > 0 && repeater.itemAt(0) ? repeater.itemAt(0).baselineOffset : 0

    // The natural widths, measured apart from what is shown.
    Item {
        id: measures
        visible: false
        readonly property var widths: {
            const out = [];
            for (let i = 0; i < repeater.count; ++i) {
                const t = repeater.itemAt(i);
                out.push(t ? t.implicitWidth : 0);
            }
            return out;
        }
        Repeater {
            id: repeater
            model: root.segments
            VxFontText {
                required property string modelData
                text: modelData
                typeStyle: root.typeStyle
                numeric: true
            }
        }
    }

    Row {
        id: rowLayout
        objectName: "row"
        // At the leading edge when the host is wider: the right one in Persian and Arabic.
        anchors.left: parent.left
        visible: root.row
        spacing: 8
        Repeater {
            model: root.segments
            Row {
                required property string modelData
                required property int index
                spacing: 8
                Rectangle {
                    objectName: "separator"
                    visible: index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 12
                    color: P.borderStrong
                    Accessible.ignored: true
                }
                VxFontText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    typeStyle: root.typeStyle
                    numeric: true
                    color: root.color
                }
            }
        }
    }
    Column {
        id: columnLayout
        objectName: "column"
        visible: !root.row
        spacing: 2
        Repeater {
            model: root.segments
            // A segment wider than the width offered wraps rather than running out of it.
            VxFontText {
                required property string modelData
                anchors.left: parent.left
                width: Math.min(implicitWidth, root.available)
                text: modelData
                typeStyle: root.typeStyle
                numeric: true
                color: root.color
                wrapMode: Text.Wrap
            }
        }
    }
}
