// The settings page frame: the page's blocks in one scrolling column, 24 apart, at most 640 wide
// with the side padding and centred, padded 24 at the sides and the bottom, over the backdrop.
// Blocks that take the full width set Layout.fillWidth; the others stand at the leading edge.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // The page's blocks, top to bottom.
    default property alias content: column.data
    // Between the blocks; 24 unless a page asks for less.
    property alias spacing: column.spacing
    // The corners of a sheet the page fills: the backdrop follows them, and the scroll
    // indicator keeps clear of them.
    property real cornerRadius: 0
    readonly property var frame: SettingsKit.column(width)

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 24

    SettingsBackdrop {
        objectName: "backdrop"
        anchors.fill: parent
        radius: root.cornerRadius
    }

    Flickable {
        id: flick
        objectName: "scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: contentHeight > height

        T.ScrollIndicator.vertical: T.ScrollIndicator {
            objectName: "indicator"
            visible: flick.contentHeight > flick.height
            padding: 2
            topPadding: Math.max(2, root.cornerRadius)
            bottomPadding: Math.max(2, root.cornerRadius)
            contentItem: Rectangle {
                implicitWidth: 4
                radius: 2
                color: P.textTertiary
            }
        }

        ColumnLayout {
            id: column
            objectName: "column"
            x: root.frame.x
            width: root.frame.width
            spacing: 24
        }
    }
}
