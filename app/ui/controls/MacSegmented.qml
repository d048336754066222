// A segmented choice at the regular control size: the options side by side in one bordered
// capsule, the chosen one on the accent. A click on any segment, the chosen one too, emits
// `picked`; the mark follows whatever `current` the owner keeps.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // The accessible name of the group.
    property string label
    // Objects { id, title }, titles already localised.
    property var options: []
    property string current

    signal picked(string id)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: Math.max(24, segments.implicitHeight + 4)
    Layout.fillWidth: false
    Accessible.role: Accessible.PageTabList
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: P.surfaceAlt
        border.color: P.border
        border.width: 1
    }

    Row {
        id: segments
        x: 2
        y: 2
        spacing: 0

        Repeater {
            model: root.options

            delegate: T.AbstractButton {
                id: segment

                required property var modelData
                readonly property bool chosen: modelData.id === root.current

                objectName: "segment." + modelData.id
                implicitHeight: Math.max(20, title.implicitHeight + 4)
                implicitWidth: Math.max(44, title.implicitWidth + 20)
                text: modelData.title
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.selectable: true
                Accessible.selected: chosen
                onClicked: root.picked(modelData.id)

                background: Rectangle {
                    radius: 4
                    color: segment.chosen ? P.accent
                                          : segment.down ? P.border : "transparent"
                }
                contentItem: VxFontText {
                    id: title
                    text: segment.text
                    typeStyle: "footnote"
                    weight: segment.chosen ? Font.DemiBold : Font.Normal
                    color: segment.chosen ? P.textOnAccent : P.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.ignored: true
                }
            }
        }
    }
}
