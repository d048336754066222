// One live readout: an optional symbol (never mirrored) and a label over a value whose
// digits roll as they change. Takes the width it is given, content at the leading edge;
// the label shrinks to 80% and the value to 70% before either is cut.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string icon
    property string label
    property string value
    // Digits roll one by one only where the value's letters need no shaping.
    readonly property bool rolls: !L.rightToLeft

    implicitWidth: Math.max(head.implicitWidth, rolls ? digits.implicitWidth : plain.implicitWidth)
    implicitHeight: head.implicitHeight + 4 + (rolls ? digits.implicitHeight : plain.implicitHeight)

    Item {
        id: head
        objectName: "head"
        anchors.left: parent.left
        anchors.right: parent.right
        implicitWidth: (symbol.visible ? symbol.width + 4 : 0) + text.implicitWidth
        implicitHeight: Math.max(symbol.visible ? symbol.height : 0, text.implicitHeight)
        height: implicitHeight

        Symbol {
            id: symbol
            visible: root.icon !== ""
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.icon
            size: 11
            rightToLeft: false
            color: P.textSecondary
        }
        VxFontText {
            id: text
            objectName: "label"
            readonly property real room: head.width - (symbol.visible ? symbol.width + 4 : 0)
            readonly property real fit: implicitWidth > 0 ? Math.max(0.8, Math.min(1, room / implicitWidth)) : 1
            anchors.left: symbol.visible ? symbol.right : parent.left
            anchors.leftMargin: symbol.visible ? 4 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: room / fit
            scale: fit
            transformOrigin: L.rightToLeft ? Item.Right : Item.Left
            text: root.label
            typeStyle: "footnote"
            weight: Font.Medium
            color: P.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        y: head.height + 4
        height: shown.implicitHeight
        clip: root.rolls && digits.implicitWidth * digits.fit > width
        readonly property Item shown: root.rolls ? digits : plain
        HomeDigits {
            id: digits
            objectName: "value"
            visible: root.rolls
            readonly property real fit: implicitWidth > 0 ? Math.max(0.7, Math.min(1, parent.width / implicitWidth)) : 1
            anchors.left: parent.left
            text: root.value
            typeStyle: "headline"
            numeric: true
            color: P.text
            scale: fit
            transformOrigin: L.rightToLeft ? Item.Right : Item.Left
        }
        // Right-to-left units are words that must keep their shaping: they change whole.
        VxFontText {
            id: plain
            objectName: "plainValue"
            visible: !root.rolls
            readonly property real fit: implicitWidth > 0 ? Math.max(0.7, Math.min(1, parent.width / implicitWidth)) : 1
            anchors.left: parent.left
            width: parent.width / fit
            text: root.value
            typeStyle: "headline"
            numeric: true
            color: P.text
            elide: Text.ElideRight
            maximumLineCount: 1
            scale: fit
            transformOrigin: L.rightToLeft ? Item.Right : Item.Left
            Behavior on text {
                SequentialAnimation {
                    NumberAnimation { target: plain; property: "opacity"; to: 0.4; duration: Tokens.vxFast.duration / 2 }
                    PropertyAction {}
                    NumberAnimation { target: plain; property: "opacity"; to: 1; duration: Tokens.vxFast.duration / 2 }
                }
            }
        }
    }
}
