// A menu of the menu bar, as wide as its widest command. Its entries are made when it first
// opens: a start need not build and lay out the texts of menus nobody has opened yet.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.Menu {
    id: menu

    // The entries, in order: each a component of one menu item or separator.
    property list<Component> entries

    width: {
        let widest = 200;
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i);
            if (entry) widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding);
        }
        return widest;
    }
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 4
    margins: 0
    overlap: 2
    onAboutToShow: {
        if (count === 0) {
            for (let i = 0; i < entries.length; ++i)
                addItem(entries[i].createObject(menu.contentItem))
        }
        // Opened under its title, edge to edge with it on the side the language reads from.
        x = L.rightToLeft && parent ? parent.width - width : 0
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        // Scrolls only where the window is too short for the whole menu.
        interactive: Window.window
                     ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height
                     : false
        clip: true
        currentIndex: menu.currentIndex
    }

    background: Rectangle {
        color: P.surface
        border.color: P.border
        border.width: 1
        radius: 6
    }
}
