// A sheet's close control: a round close button in a bar across the top of the sheet
// (`bar`), or, without the bar, only the Escape key. Either way it reports `closeRequested`;
// the owner decides whether the sheet goes. The sheet's content goes inside, below the bar.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property bool bar: false
    // Off while something over the sheet (an alert) takes Escape itself.
    property bool escapeEnabled: true
    // The sheet's corner radius, which the bar's top corners follow.
    property real cornerRadius: 0
    default property alias content: body.data

    signal closeRequested()

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.escapeEnabled
        onActivated: root.closeRequested()
    }

    Rectangle {
        id: strip
        objectName: "closeBar"
        visible: root.bar
        width: parent.width
        height: root.bar ? 12 + button.height : 0
        radius: root.cornerRadius
        color: P.bg

        Rectangle {
            id: button
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            width: 26
            height: 26
            radius: 13
            color: P.surfaceAlt
            Accessible.role: Accessible.Button
            Accessible.name: L.t("common.close")
            Accessible.onPressAction: root.closeRequested()

            Symbol {
                anchors.centerIn: parent
                symbol: "xmark"
                size: 11
                color: P.textSecondary
            }

            TapHandler {
                onTapped: root.closeRequested()
            }
        }
    }

    Item {
        id: body
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
