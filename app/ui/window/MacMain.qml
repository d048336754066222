// The main window's home layout: the location sidebar beside the home column, with the
// sidebar's toggle, the picker request, the refresh of the list and latencies, the pause of
// decorative motion and the spoken status. Every decision is HomeLayout's.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Home
import Tolvo.HomeLayout
import Tolvo.Sidebar
import Tolvo.Ui

Item {
    id: root

    readonly property alias layout: layout
    readonly property alias sidebar: sidebar
    readonly property alias home: home
    readonly property alias status: status
    // The sidebar's width while shown; the user drags it within the column's bounds.
    property real sidebarWidth: layout.sidebarIdeal()

    Environment.motionPaused: !AppModel.active

    HomeStatusView {
        id: status
        model: AppModel
    }

    HomeLayout {
        id: layout
        model: AppModel
        reduceMotion: SystemTraits.reduceMotion
        window: root.Window.window
        announcement: status.announcement
        onSearchFocusRequested: sidebar.focusTheSearch()
    }

    // The sidebar reports where the focus is in it; the ring reports its own.
    Connections {
        target: sidebar.controller
        function onFocusChanged() {
            const f = sidebar.controller.focus
            if (f !== MacFocus.Value.none || layout.focus !== MacFocus.Value.ring)
                layout.focus = f
        }
    }

    Component.onCompleted: {
        layout.show()
        if (layout.focus === MacFocus.Value.none)
            sidebar.controller.focus = MacFocus.Value.list
    }

    Item {
        id: sidebarColumn
        objectName: "sidebarColumn"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: layout.sidebarShown ? root.sidebarWidth : 0
        clip: true
        visible: width > 0

        // The toggle slides the column; a drag of the divider moves it at once.
        Behavior on width {
            enabled: !resizeHandle.pressed
            NumberAnimation { duration: layout.sidebarDuration; easing.type: Easing.OutCubic }
        }

        Sidebar {
            id: sidebar
            anchors.top: parent.top
            anchors.topMargin: 52
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: root.sidebarWidth
        }
    }

    Rectangle {
        id: divider
        objectName: "divider"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebarColumn.right
        width: sidebarColumn.visible ? 1 : 0
        color: P.border

        MouseArea {
            id: resizeHandle
            objectName: "resizeHandle"
            anchors.fill: parent
            anchors.leftMargin: -3
            anchors.rightMargin: -3
            enabled: sidebarColumn.visible
            cursorShape: Qt.SplitHCursor
            property real startX: 0
            property real startWidth: 0
            onPressed: (mouse) => {
                startX = mapToItem(root, mouse.x, 0).x
                startWidth = root.sidebarWidth
            }
            onPositionChanged: (mouse) => {
                const dx = mapToItem(root, mouse.x, 0).x - startX
                const w = startWidth + (root.LayoutMirroring.enabled ? -dx : dx)
                root.sidebarWidth = Math.min(layout.sidebarMax(), Math.max(layout.sidebarMin(), w))
            }
        }
    }

    MacHome {
        id: home
        objectName: "home"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: divider.right
        anchors.right: parent.right
        layout: layout
        status: status
    }

    // The sidebar toggle in the title strip, on the leading side.
    Item {
        id: toggle
        objectName: "sidebarToggle"
        anchors.left: parent.left
        anchors.leftMargin: 12
        y: (52 - height) / 2
        width: 28
        height: 28
        Accessible.role: Accessible.Button
        Accessible.name: L.t("mac.sidebar.toggle")
        Accessible.onPressAction: layout.toggleSidebar()

        AppToolTip {
            visible: toggleHover.hovered
            text: L.t("mac.sidebar.toggle")
            delay: 800
        }

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: toggleHover.hovered ? P.surfaceAlt : "transparent"
        }
        Symbol {
            anchors.centerIn: parent
            size: 15
            symbol: "sidebar.leading"
            color: P.accentText
        }
        HoverHandler {
            id: toggleHover
        }
        TapHandler {
            onTapped: layout.toggleSidebar()
        }
    }

    Shortcut {
        sequence: "Ctrl+Meta+S"
        context: Qt.WindowShortcut
        onActivated: layout.toggleSidebar()
    }
}
