// The account's device-change allowance, and the date until which changes are blocked.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

SettingsCard {
    id: root

    // Already localised; `blocked` empty for no blocked line.
    property string text
    property string blocked

    Accessible.role: Accessible.StaticText
    Accessible.name: blocked !== "" ? text + " " + blocked : text

    Item {
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 28

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.top: parent.top
            anchors.topMargin: 14
            spacing: 12

            Symbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                symbol: "arrow.triangle.2.circlepath"
                size: 17
                color: P.text
                Accessible.ignored: true
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                VxText {
                    objectName: "allowance"
                    Layout.fillWidth: true
                    text: root.text
                    typeStyle: "footnote"
                    weight: Font.Normal
                    color: P.textSecondary
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                VxText {
                    objectName: "blocked"
                    visible: root.blocked !== ""
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    text: root.blocked
                    typeStyle: "footnote"
                    weight: Font.Medium
                    color: P.warningText
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
        }
    }
}
