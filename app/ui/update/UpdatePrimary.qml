// The full-width primary button of the update screens. Without a title it is the update
// button: a click starts the download, and while one runs it shows the percentage and a thin
// bar along its bottom edge and takes no clicks. With a title a click reports `triggered`.
import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Item {
    id: root

    // Already localised; empty makes this the update button.
    property string title
    readonly property bool downloading: state.downloading
    readonly property real radius: Look.signal ? 8 : 14
    readonly property bool reduceMotion: SystemTraits.reduceMotion

    signal triggered()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    UpdatePrimaryState {
        id: state
        model: AppModel
        titled: root.title !== ""
    }

    VxButtonStyle {
        id: style
        kind: Design.ButtonKind.primary
        enabled: button.enabled
        pressed: button.down
        hovered: button.hovered
    }

    T.AbstractButton {
        id: button
        objectName: "button"

        anchors.fill: parent
        hoverEnabled: true
        text: label.text
        implicitWidth: 16 + label.implicitWidth + 16
        implicitHeight: Math.max(52, label.implicitHeight)
        opacity: style.opacity

        onClicked: {
            if (root.title === "")
                state.tap()
            else
                root.triggered()
        }

        background: Rectangle {
            objectName: "background"
            color: style.background
            radius: root.radius
        }

        contentItem: Item {
            UText {
                id: label
                objectName: "label"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: root.title !== "" ? root.title : state.label
                base: 17
                weight: Font.DemiBold
                color: P.textOnAccent
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    // While the download runs the button keeps its face but takes no clicks, presses or
    // hovers.
    MouseArea {
        objectName: "blocker"
        anchors.fill: parent
        enabled: root.downloading
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
    }

    // The bar: a track and, from the leading side, the fill, both inside the button's
    // rounded bottom corners.
    Item {
        id: bar
        objectName: "bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 3
        visible: root.downloading
        opacity: style.opacity

        // How far the fill reaches, in points; follows the progress over 0.2 s.
        property real reach: state.fraction * width
        Behavior on reach {
            enabled: !root.reduceMotion
            NumberAnimation { duration: 200; easing.type: Easing.Linear }
        }

        BarShape {
            anchors.fill: parent
            color: Qt.rgba(P.textOnAccent.r, P.textOnAccent.g, P.textOnAccent.b, 0.25)
        }
        Item {
            objectName: "fill"
            x: L.rightToLeft ? bar.width - width : 0
            width: bar.reach
            height: bar.height
            clip: true
            BarShape {
                x: -parent.x
                width: bar.width
                height: bar.height
                color: P.textOnAccent
            }
        }
    }

    // A strip of the button's height `bar.height` at its bottom, cut by its corners.
    component BarShape: Shape {
        id: shape
        property color color
        readonly property real r: root.radius
        readonly property real h: height
        // Where the corner's arc crosses the strip's top edge.
        readonly property real inset: r - Math.sqrt(r * r - (r - h) * (r - h))
        ShapePath {
            fillColor: shape.color
            strokeColor: "transparent"
            startX: shape.inset; startY: 0
            PathLine { x: shape.width - shape.inset; y: 0 }
            PathArc { x: shape.width - shape.r; y: shape.h; radiusX: shape.r; radiusY: shape.r }
            PathLine { x: shape.r; y: shape.h }
            PathArc { x: shape.inset; y: 0; radiusX: shape.r; radiusY: shape.r }
        }
    }
}
