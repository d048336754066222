// A live value whose changed characters roll upward, the new one rising from below, over
// the fast animation; under reduced motion they cross-fade instead. Laid out left to
// right: it carries digits and separators only (the formatters isolate them).
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    property string text
    property string typeStyle: "body"
    property int weight: -1
    property bool numeric: true
    property color color: P.text
    readonly property bool reduceMotion: SystemTraits.reduceMotion
    // The direction marks around a formatted value take no room.
    readonly property var characters: Array.from(text).filter(c => c !== "\u2066" && c !== "\u2069")

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    baselineOffset: row.children.length > 0 ? row.children[0].baselineOffset : 0

    Row {
        id: row
        Repeater {
            model: root.characters.length
            Item {
                id: cell
                readonly property string ch: root.characters[index] ?? ""
                property string shown: ch
                property string was: ""
                property real t: 1
                implicitWidth: now.implicitWidth
                implicitHeight: now.implicitHeight
                width: implicitWidth
                height: implicitHeight
                baselineOffset: now.baselineOffset
                clip: t < 1

                onChChanged: {
                    was = shown;
                    shown = ch;
                    roll.restart();
                }
                NumberAnimation {
                    id: roll
                    target: cell
                    property: "t"
                    from: 0
                    to: 1
                    duration: Tokens.vxFast.duration
                    easing: Tokens.vxFast.easing
                }

                VxFontText {
                    objectName: "was"
                    visible: cell.t < 1
                    text: cell.was
                    typeStyle: root.typeStyle
                    weight: root.weight
                    numeric: root.numeric
                    color: root.color
                    y: root.reduceMotion ? 0 : -cell.t * cell.height
                    opacity: 1 - cell.t
                }
                VxFontText {
                    id: now
                    text: cell.shown
                    typeStyle: root.typeStyle
                    weight: root.weight
                    numeric: root.numeric
                    color: root.color
                    y: root.reduceMotion ? 0 : (1 - cell.t) * cell.height
                    opacity: cell.t
                }
            }
        }
    }
}
