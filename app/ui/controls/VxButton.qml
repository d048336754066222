// The standard button in one of five kinds. The title is drawn even while loading, invisible,
// so that a loading button keeps its width; a loading button shows a spinner and takes no
// clicks. What each kind draws pressed, disabled and hovered comes from VxButtonStyle.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // Already localised by the caller; shown as plain text.
    property string title
    property int kind: Design.ButtonKind.primary
    property bool loading: false
    // Whether the button is drawn pressed; follows the pointer unless set.
    property alias down: button.down
    readonly property alias pressed: button.pressed
    readonly property alias hovered: button.hovered

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    // The button fills the width its container offers.
    Layout.fillWidth: true

    VxButtonStyle {
        id: style
        kind: root.kind
        enabled: button.enabled
        pressed: button.down
        hovered: button.hovered
    }

    T.AbstractButton {
        id: button
        objectName: "button"

        anchors.fill: parent
        enabled: !root.loading
        hoverEnabled: true
        text: root.title
        leftPadding: style.padding
        rightPadding: style.padding
        implicitWidth: leftPadding + label.implicitWidth + rightPadding
        implicitHeight: Math.max(style.minHeight, label.implicitHeight)
        // Each part fades on its own, the label over its faded fill (no offscreen layer:
        // the software renderer draws none at a device pixel ratio above 1).
        opacity: style.opacity

        onClicked: root.clicked()

        background: Rectangle {
            objectName: "background"
            color: style.background
            radius: style.radius
        }

        contentItem: Item {
            VxText {
                id: label
                objectName: "label"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: root.title
                typeStyle: "callout"
                weight: Font.DemiBold
                color: style.label
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                opacity: root.loading ? 0 : 1
            }
            Spinner {
                objectName: "spinner"
                anchors.centerIn: parent
                visible: root.loading
                color: style.spinner
            }
        }
    }
}
