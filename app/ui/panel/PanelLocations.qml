// The menu-bar panel's location list: the fastest row, then every location of the kind in
// force (favourites, recents, then by latency), in a scroll view as tall as its rows up to
// four locations and scrolling beyond. A tap hands the row's key to the pick of `controller`
// (a PanelController). Coming on screen it refreshes the locations and their latencies.
import QtQuick
import QtQuick.Controls.Basic
import Tolvo.Design
import Tolvo.Model
import Tolvo.Panel
import Tolvo.Ui

Item {
    id: root

    property QtObject controller: null

    implicitHeight: list.viewHeight

    PanelLocationList {
        id: list
        model: AppModel
        panel: root.controller
    }

    Component.onCompleted: list.appear()
    Component.onDestruction: list.leave()

    Flickable {
        id: flick
        objectName: "locationsScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 10
        interactive: contentHeight > height
        boundsBehavior: interactive ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: flick.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: column
            x: 5
            y: 5
            width: flick.width - 10

            Repeater {
                model: list

                PanelLocationRow {
                    required property int index
                    required fastest
                    required code
                    required title
                    required detail
                    required trailing
                    required measured
                    required favorite
                    required selected
                    required label

                    width: column.width
                    onActivated: list.tap(index)
                }
            }
        }
    }
}
