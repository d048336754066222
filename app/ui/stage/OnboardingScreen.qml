// The page of the sign-in and privacy screens: its content stacked at the leading edge,
// `spacing` apart, inset 32 (as a pane 24 at the sides, 8 above, 24 below), and scrolling
// only when it does not fit.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property real spacing: 12
    property bool pane: false
    // The content's items; each takes the column's width to follow the reading direction.
    default property alias content: column.data
    readonly property real sideInset: pane ? 24 : 32
    readonly property real topInset: pane ? 8 : 32
    readonly property real bottomInset: pane ? 24 : 32
    readonly property bool scrolls: flick.contentHeight > flick.height

    implicitWidth: sideInset + column.implicitWidth + sideInset
    implicitHeight: topInset + column.implicitHeight + bottomInset

    Flickable {
        id: flick
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.implicitHeight
        interactive: root.scrolls
        clip: root.scrolls
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            objectName: "column"
            x: root.sideInset
            y: root.topInset
            width: Math.max(0, flick.width - 2 * root.sideInset)
            spacing: root.spacing
        }
    }

    // The scroll position, shown only while there is something to scroll.
    Rectangle {
        objectName: "scrollIndicator"
        visible: root.scrolls
        anchors.right: parent.right
        anchors.rightMargin: 2
        width: 3
        radius: 1.5
        color: P.textTertiary
        opacity: 0.6
        y: flick.visibleArea.yPosition * flick.height
        height: flick.visibleArea.heightRatio * flick.height
    }
}
