// The fastest entry: selected while no location is chosen; its second line names the
// location the automatic choice takes now, and its latency shows once that one is measured
// (never dimmed: it is the measurement the choice was made on).
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Sidebar
import Tolvo.Ui

SidebarCell {
    id: row

    selected: fastest.selected
    Accessible.role: Accessible.Button
    Accessible.name: title.text + ", " + line.text
    Accessible.selected: fastest.selected

    SidebarFastestState {
        id: fastest
        model: AppModel
    }

    contentItem: Item {
        implicitWidth: glyph.width + 10 + texts.implicitWidth + 10 + latency.implicitWidth
        implicitHeight: Math.max(40, texts.implicitHeight)

        Item {
            id: glyph
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22

            PickerFastestGlyph {
                anchors.centerIn: parent
                signal: Look.signal
                scale: 0.62
            }
        }

        Column {
            id: texts
            anchors.left: glyph.right
            anchors.leftMargin: 10
            anchors.right: latency.visible ? latency.left : parent.right
            anchors.rightMargin: latency.visible ? 10 : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Row {
                spacing: 4

                SidebarCheck {
                    objectName: "check"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: fastest.selected
                }
                VxText {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    text: L.t("picker.fastest.title")
                    typeStyle: "footnote"
                    weight: Font.DemiBold
                    color: fastest.selected ? P.accentText : P.text
                }
            }
            VxText {
                id: line
                objectName: "fastestLine"
                width: parent.width
                text: fastest.line
                typeStyle: "caption"
                weight: Font.Normal
                color: P.textSecondary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }

        SidebarLatency {
            id: latency
            objectName: "latency"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: fastest.latency !== undefined
            ms: fastest.latency
        }
    }
}
