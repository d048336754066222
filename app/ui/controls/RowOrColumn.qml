// Its items side by side when together they fit the width, else one under the other; both
// start at the leading edge.
import QtQuick
import Tolvo.Ui

Item {
    id: root

    // Between items side by side, and between items one under the other.
    property real rowSpacing: 16
    property real columnSpacing: 0
    default property alias content: grid.data
    readonly property bool fitsRow: {
        let sum = 0;
        let shown = 0;
        for (let i = 0; i < grid.children.length; ++i) {
            const item = grid.children[i];
            if (!item.visible)
                continue;
            sum += item.implicitWidth;
            shown += 1;
        }
        return sum + Math.max(0, shown - 1) * rowSpacing <= width;
    }

    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        objectName: "grid"
        anchors.left: parent.left
        columns: root.fitsRow ? Math.max(1, grid.children.length) : 1
        columnSpacing: root.rowSpacing
        rowSpacing: root.columnSpacing
        verticalItemAlignment: Grid.AlignVCenter
    }
}
