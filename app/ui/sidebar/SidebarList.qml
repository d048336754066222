// The scrolling middle of the location sidebar: the placeholder, the sections under their
// headers, the rows and the notes, entry by entry as the list model gives them. It keeps the
// keyboard cursor's row in view and hands the list's keys to the sidebar, each reported
// handled or not; it takes the focus as the list, without a focus ring.
import QtQuick
import QtQuick.Controls.Basic as C
import Tolvo.Design
import Tolvo.Sidebar
import Tolvo.Ui

ListView {
    id: list

    required property SidebarController sidebar
    readonly property SidebarListModel entries: entryModel

    clip: true
    activeFocusOnTab: true
    // The sidebar moves its cursor itself; keys it does not use pass on.
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    spacing: 1
    bottomMargin: 12
    Accessible.role: Accessible.List

    C.ScrollBar.vertical: C.ScrollBar {
        policy: C.ScrollBar.AsNeeded
    }

    model: SidebarListModel {
        id: entryModel
        sidebar: list.sidebar
        onRevealRequested: (index) => list.positionViewAtIndex(index, ListView.Contain)
    }

    Keys.onPressed: (event) => {
        event.accepted = list.sidebar.listKey(event.key, event.modifiers, event.text)
    }

    delegate: Item {
        id: entry

        required property int index
        required property int kind
        required property var item
        required property int itemKind
        required property string locationId
        required property string locationKind
        required property string code
        required property string text
        required property bool keyboard
        required property bool main
        required property bool nested
        required property int count
        required property bool open
        required property bool drawn
        required property bool clears
        required property bool spinner

        readonly property bool isCell: kind === SidebarEntry.Kind.cell

        width: ListView.view ? ListView.view.width : 0
        height: loader.active ? loader.y + loader.height : 0
        visible: loader.active

        Loader {
            id: loader
            objectName: "entryLoader"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            y: entry.kind === SidebarEntry.Kind.header ? 14
               : entry.kind === SidebarEntry.Kind.searchNote
                 || entry.kind === SidebarEntry.Kind.latencyNote ? 12 : 0
            // A row whose location is not known takes no room.
            active: !entry.isCell || entry.drawn
            sourceComponent: {
                switch (entry.kind) {
                case SidebarEntry.Kind.skeleton: return skeleton
                case SidebarEntry.Kind.placeholder: return placeholder
                case SidebarEntry.Kind.header: return header
                case SidebarEntry.Kind.searchNote:
                case SidebarEntry.Kind.latencyNote: return note
                }
                switch (entry.itemKind) {
                case SidebarItem.Kind.fastest: return fastest
                case SidebarItem.Kind.country: return country
                }
                return location
            }
        }

        Component {
            id: skeleton
            SidebarSkeleton {}
        }
        Component {
            id: placeholder
            SidebarPlaceholder {
                onTryAgain: entryModel.tryAgain()
            }
        }
        Component {
            id: header
            SidebarHeader {
                title: entry.text
                clears: entry.clears
                spinner: entry.spinner
                onClear: entryModel.clearRecents()
            }
        }
        Component {
            id: note
            SidebarNote {
                text: entry.text
            }
        }
        Component {
            id: fastest
            SidebarFastest {
                keyboard: entry.keyboard
                onClickAction: list.sidebar.click(entry.item)
                onConnectAction: list.sidebar.connect(entry.item)
            }
        }
        Component {
            id: country
            SidebarCountry {
                code: entry.code
                count: entry.count
                open: entry.open
                keyboard: entry.keyboard
                onClickAction: list.sidebar.click(entry.item)
                onConnectAction: list.sidebar.connect(entry.item)
            }
        }
        Component {
            id: location
            SidebarRow {
                locationId: entry.locationId
                locationKind: entry.locationKind
                main: entry.main
                nested: entry.nested
                keyboard: entry.keyboard
                onClickAction: list.sidebar.click(entry.item)
                onConnectAction: list.sidebar.connect(entry.item)
            }
        }
    }
}
