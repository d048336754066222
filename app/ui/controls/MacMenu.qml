// A pop-up menu of a control (a pop-up button, a row's menu) in the palette and the look's
// font, as wide as its widest entry. Its entries are MacMenuItems.
import QtQuick
import QtQuick.Controls.Basic as C
import Tolvo.Design
import Tolvo.Ui

C.Menu {
    id: menu

    width: {
        let widest = 120;
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i);
            if (entry) widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding);
        }
        return widest;
    }
    padding: 4

    background: Rectangle {
        objectName: "menuBackground"
        color: P.surface
        border.color: P.border
        border.width: 1
        radius: Look.signal ? 4 : 6
    }
}
