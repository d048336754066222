// The list without locations once a fetch has ended: it says so and offers to try again.
// The button stays enabled while the new attempt runs.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    signal tryAgain()

    implicitWidth: Math.max(empty.implicitWidth, button.implicitWidth) + 16
    implicitHeight: column.implicitHeight + 16

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 8

        VxText {
            id: empty
            objectName: "emptyText"
            width: parent.width
            text: L.t("picker.empty")
            typeStyle: "footnote"
            weight: Font.Normal
            color: P.textSecondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }

        OnboardingTextButton {
            id: button
            objectName: "tryAgain"
            anchors.left: parent.left
            accessibleName: label.text
            onClicked: root.tryAgain()

            VxText {
                id: label
                text: L.t("common.tryAgain")
                typeStyle: "footnote"
                weight: Font.DemiBold
                color: P.accentText
            }
        }
    }
}
