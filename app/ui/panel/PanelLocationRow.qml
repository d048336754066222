// One row of the panel's location list: the flag (the bolt on the fastest row), the city with
// its country when both fit, else the city alone, the favourite star, the latency or busy
// word, and the check of the selected row on its soft fill. One button for a reader.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: row

    property bool fastest: false
    property string code
    property string title
    property string detail
    property string trailing
    property bool measured: false
    property bool favorite: false
    property bool selected: false
    // Title, detail and trailing text, as a reader hears them.
    property string label

    signal activated()

    // What the name block may take: the row less its insets, the glyph, the star, the
    // trailing text, the check, the least spacer and the spacing between them.
    readonly property real nameRoom: width - 22 - glyph.width - 10
                                     - (favorite ? star.width + 10 : 0)
                                     - 14
                                     - (trailingText.visible ? trailingText.implicitWidth + 10 : 0)
                                     - (selected ? check.width + 10 : 0)
    readonly property bool detailFits: detail !== ""
                                       && titleText.implicitWidth + 8 + detailText.implicitWidth
                                          <= nameRoom

    implicitHeight: Math.max(36, titleText.implicitHeight, trailingText.implicitHeight)
    opacity: style.rowOpacity
    Accessible.role: Accessible.Button
    Accessible.name: row.label
    Accessible.selected: row.selected
    Accessible.onPressAction: row.activated()

    PanelRowStyle {
        id: style
        anchors.fill: parent
        hovered: area.containsMouse
        pressed: area.pressed
        filled: row.selected
        fill: P.accentSoft
    }

    Item {
        id: glyph
        anchors.left: parent.left
        anchors.leftMargin: 11
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20

        FlagView {
            objectName: "flag"
            visible: !row.fastest
            code: row.code
            size: 20
            Accessible.ignored: true
        }
        BoltBadge {
            objectName: "bolt"
            visible: row.fastest
            size: 20
            onSoft: row.selected
        }
    }

    VxText {
        id: titleText
        objectName: "title"
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, row.nameRoom))
        text: row.title
        typeStyle: "footnote"
        weight: Font.Medium
        color: row.selected ? P.accentText : P.text
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        Accessible.ignored: true
    }

    VxText {
        id: detailText
        objectName: "detail"
        visible: row.detailFits
        anchors.left: titleText.right
        anchors.leftMargin: 8
        anchors.baseline: titleText.baseline
        text: row.detail
        typeStyle: "caption"
        weight: Font.Medium
        color: P.textSecondary
        maximumLineCount: 1
        Accessible.ignored: true
    }

    Symbol {
        id: star
        objectName: "star"
        visible: row.favorite
        anchors.left: row.detailFits ? detailText.right : titleText.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        size: 9
        symbol: "star.fill"
        color: P.textTertiary
    }

    VxText {
        id: trailingText
        objectName: "trailing"
        visible: row.trailing !== ""
        anchors.right: row.selected ? check.left : parent.right
        anchors.rightMargin: row.selected ? 10 : 11
        anchors.verticalCenter: parent.verticalCenter
        text: row.trailing
        typeStyle: "caption"
        weight: Font.Medium
        numeric: row.measured
        color: P.textSecondary
        maximumLineCount: 1
        Accessible.ignored: true
    }

    Symbol {
        id: check
        objectName: "check"
        visible: row.selected
        anchors.right: parent.right
        anchors.rightMargin: 11
        anchors.verticalCenter: parent.verticalCenter
        size: 11
        symbol: "checkmark"
        color: P.accentText
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
