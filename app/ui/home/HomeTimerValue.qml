// The connection timer's value at one width while its digits change: in Persian and
// Arabic a hidden stand-in (every Persian digit made a three) sets the width, and the
// value keeps to its trailing edge; elsewhere the monospaced digits do it themselves.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Item {
    id: root

    property string text
    property bool frozen: false
    readonly property string placeholder: HomePieces.timerPlaceholder(text, L.lang)

    implicitWidth: Math.max(stand.implicitWidth, value.implicitWidth)
    implicitHeight: value.implicitHeight
    baselineOffset: value.baselineOffset

    // Laid out, never drawn.
    HomeDigits {
        id: stand
        objectName: "placeholder"
        // Hidden by opacity: an invisible item would not be laid out.
        opacity: 0
        Accessible.ignored: true
        text: root.placeholder
        typeStyle: "title2"
        weight: Font.Medium
    }
    HomeDigits {
        id: value
        objectName: "value"
        x: L.rightToLeft ? 0 : root.width - width
        text: root.text
        typeStyle: "title2"
        weight: Font.Medium
        color: root.frozen ? P.textSecondary : P.text
        Behavior on color { ColorAnimation { duration: Tokens.vxFast.duration } }
    }
}
