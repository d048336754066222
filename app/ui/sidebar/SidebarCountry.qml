// A country's header over its cities: flag, name and number of cities, and a chevron turned
// down while the cities show. A double click does no more than its two clicks, and the
// header is never drawn selected.
import QtQuick
import Tolvo.Design
import Tolvo.Sidebar
import Tolvo.Ui

SidebarCell {
    id: row

    property string code
    property int count: 0
    property bool open: false
    selected: false
    connects: false

    Accessible.role: Accessible.Button
    Accessible.name: name.text + ", " + cities.text

    contentItem: Item {
        implicitWidth: flag.width + 10 + texts.implicitWidth + 10 + chevron.width
        implicitHeight: Math.max(34, texts.implicitHeight)

        // The flag keeps its drawing left to right; its place follows the reading direction.
        Item {
            id: flag
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22

            FlagView {
                code: row.code
                size: 22
                Accessible.ignored: true
            }
        }

        Column {
            id: texts
            anchors.left: flag.right
            anchors.leftMargin: 10
            anchors.right: chevron.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter

            VxText {
                id: name
                objectName: "countryName"
                width: parent.width
                text: (L.lang, SidebarTexts.countryName(row.code))
                typeStyle: "footnote"
                weight: Font.Medium
                color: P.text
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            VxText {
                id: cities
                objectName: "cityCount"
                width: parent.width
                text: (L.lang, SidebarTexts.citiesText(row.count))
                typeStyle: "caption"
                weight: Font.Normal
                color: P.textSecondary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }

        Symbol {
            id: chevron
            objectName: "chevron"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            size: 10
            symbol: "chevron.forward"
            color: P.textTertiary
            rotation: SidebarTexts.chevronRotation(row.open, L.lang)
        }
    }
}
