// A menu of the menu bar, as wide as its widest command.
import QtQuick
import QtQuick.Controls
import Tolvo.Design
import Tolvo.Ui

Menu {
    id: menu

    width: {
        let widest = 200;
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i);
            if (entry) widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding);
        }
        return widest;
    }
    padding: 4
    // Opened under its title, edge to edge with it on the side the language reads from.
    onAboutToShow: x = L.rightToLeft && parent ? parent.width - width : 0

    background: Rectangle {
        color: P.surface
        border.color: P.border
        border.width: 1
        radius: 6
    }
}
