// A section's title over its rows: digits of even width in the signal look, the recents'
// clear button, and a small spinner while the locations load.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string title
    property bool clears: false
    property bool spinner: false

    signal clear()

    readonly property real lineHeight: Math.max(label.implicitHeight,
                                                clearButton.visible ? clearButton.height : 0,
                                                spin.visible ? spin.height : 0)

    implicitWidth: 8 + label.implicitWidth + 8 + trailing.width + 8
    // 4 below the line.
    implicitHeight: lineHeight + 4

    VxText {
        id: label
        objectName: "headerTitle"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: trailing.left
        anchors.rightMargin: 8
        y: (root.lineHeight - height) / 2
        text: root.title
        typeStyle: "caption"
        weight: Font.DemiBold
        numeric: Look.signal
        color: P.textSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 0
        width: clearButton.visible ? clearButton.width : spin.visible ? spin.width : 0
        height: root.lineHeight

        OnboardingTextButton {
            id: clearButton
            objectName: "clearRecents"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.clears
            // The caption's own height: the header's rhythm stays that of its title.
            implicitHeight: clearLabel.height
            accessibleName: clearLabel.text
            onClicked: root.clear()

            VxText {
                id: clearLabel
                text: L.t("picker.recents.clear")
                typeStyle: "caption"
                weight: Font.Medium
                color: P.accentText
            }
        }

        Spinner {
            id: spin
            objectName: "loadingSpinner"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.spinner
            running: visible
            size: 12
            color: P.textSecondary
        }
    }
}
