// One location: flag (a blank of its width when nested under its country), city with the
// chosen check, favourite star and file-sharing tag, country line, then latency and load or
// busy. The chosen location is marked on every row that lists it, filled only on the main
// list's row. Hovering trades the status for the favourite button; the context menu and a
// named spoken action toggle the favourite too.
import QtQuick
import QtQuick.Controls.Basic as C
import Tolvo.Design
import Tolvo.Model
import Tolvo.Sidebar
import Tolvo.Ui

SidebarCell {
    id: row
    // The list's own row of a location is named by it; its copies are not.
    objectName: row.main ? "location." + row.locationId : ""

    property string locationId
    property string locationKind
    // The row of the location list (not a copy among recents or favourites).
    property bool main: false
    // Drawn under its country's header.
    property bool nested: false
    readonly property alias info: location

    selected: location.chosen && row.main
    // Over the favourite button too, which lies on the row.
    hover: hoverTracker.hovered

    C.ToolTip.visible: hoverTracker.hovered && !star.hovered && location.found
    C.ToolTip.text: location.tooltip
    C.ToolTip.delay: 600

    Accessible.role: Accessible.Button
    Accessible.name: location.label
    Accessible.description: location.value
    Accessible.selected: location.chosen
    // The context menu's action, for those who cannot open it.
    Accessible.onToggleAction: location.toggleFavorite()

    SidebarLocationState {
        id: location
        model: AppModel
        locationId: row.locationId
        locationKind: row.locationKind
    }

    HoverHandler {
        id: hoverTracker
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    MacMenu {
        id: menu
        objectName: "favoriteMenu"

        MacMenuItem {
            text: location.favoriteText
            onTriggered: location.toggleFavorite()
        }
    }

    contentItem: Item {
        visible: location.found
        implicitWidth: flag.width + 10 + texts.implicitWidth + 10 + status.implicitWidth
        implicitHeight: Math.max(row.nested ? 24 : 34, texts.implicitHeight,
                                 status.implicitHeight)

        Item {
            id: flag
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: row.nested ? 1 : 22

            FlagView {
                objectName: "flag"
                visible: !row.nested
                code: location.countryCode
                size: 22
                Accessible.ignored: true
            }
        }

        Column {
            id: texts
            anchors.left: flag.right
            anchors.leftMargin: 10
            anchors.right: status.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter

            Row {
                id: nameLine
                width: parent.width
                spacing: 4

                SidebarCheck {
                    objectName: "check"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: location.chosen
                }
                VxText {
                    id: city
                    objectName: "city"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, nameLine.width - nameLine.spacing * 3
                                    - (location.chosen ? 10 : 0)
                                    - (location.favorite ? favoriteMark.width : 0)
                                    - (location.p2p ? p2pTag.width : 0))
                    text: location.city
                    typeStyle: "footnote"
                    weight: location.chosen ? Font.DemiBold : Font.Medium
                    color: location.chosen ? P.accentText : P.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Symbol {
                    id: favoriteMark
                    objectName: "favoriteMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: location.favorite
                    size: 9
                    symbol: "star.fill"
                    color: P.accent
                }
                PickerP2PTag {
                    id: p2pTag
                    objectName: "p2pTag"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: location.p2p
                }
            }
            VxText {
                objectName: "countryLine"
                visible: !row.nested
                width: parent.width
                text: location.country
                typeStyle: "caption"
                weight: Font.Normal
                color: P.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }

        // Latency and load; busy in place of the load, under the latency.
        Item {
            id: status
            objectName: "status"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: location.available ? openGroup.implicitWidth : busy.implicitWidth
            implicitHeight: location.available ? openGroup.implicitHeight : busy.implicitHeight
            width: implicitWidth
            height: implicitHeight
            opacity: row.hover ? 0 : 1

            Row {
                id: openGroup
                visible: location.available
                spacing: 6

                SidebarLatency {
                    anchors.verticalCenter: parent.verticalCenter
                    ms: location.latency
                    paused: location.paused
                }
                PickerLoadMeter {
                    anchors.verticalCenter: parent.verticalCenter
                    level: location.level
                    signal: Look.signal
                }
            }

            Column {
                id: busy
                visible: !location.available

                SidebarLatency {
                    anchors.right: parent.right
                    ms: location.latency
                    paused: location.paused
                }
                VxText {
                    objectName: "busy"
                    anchors.right: parent.right
                    text: L.t("picker.row.busy")
                    typeStyle: "caption"
                    weight: Font.DemiBold
                    color: P.warningText
                }
            }
        }
    }

    // The favourite button, over the status while the pointer is on the row; it takes its
    // own clicks, so they never reach the row.
    Item {
        id: starButton
        objectName: "favoriteButton"
        readonly property alias hovered: star.hovered
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 26
        visible: row.hover && location.found
        Accessible.ignored: true
        C.ToolTip.visible: star.hovered
        C.ToolTip.text: location.favoriteText
        C.ToolTip.delay: 600

        HoverHandler {
            id: star
        }

        MouseArea {
            anchors.fill: parent
            onClicked: location.toggleFavorite()
        }

        Symbol {
            anchors.centerIn: parent
            size: 12
            symbol: location.favorite ? "star.fill" : "star"
            color: location.favorite ? P.accent : P.textTertiary
        }
    }
}
