// The pointer-hover highlight. A row puts it behind its content (`row` true) and the tint
// fills the whole row. Over content (`row` false) the tint must fall only on what the
// content draws, so the content passes each colour it draws through `atop`.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property bool row: false
    readonly property bool over: handler.hovered
    readonly property color tint: highlight.tint

    // `drawn` under the current tint.
    function atop(drawn) { void root.tint; return highlight.blend(drawn); }

    HoverHandler {
        id: handler
    }

    HoverTint {
        id: highlight
        over: root.over
        enabled: root.enabled
    }

    Rectangle {
        anchors.fill: parent
        visible: root.row
        color: root.tint
    }
}
