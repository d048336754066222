// One line of error text under a field or form: the error symbol and the text, in the
// danger colour.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string text

    implicitWidth: glyph.width + 5 + label.implicitWidth
    implicitHeight: Math.max(glyph.height, label.implicitHeight)

    Symbol {
        id: glyph
        anchors.left: parent.left
        // Level with the first line of the text.
        y: Math.max(0, (label.implicitHeight / Math.max(1, label.lineCount) - height) / 2)
        size: 13
        symbol: "exclamationmark.circle.fill"
        color: P.dangerText
    }

    VxText {
        id: label
        anchors.left: glyph.right
        anchors.leftMargin: 5
        anchors.right: parent.right
        text: root.text
        typeStyle: "footnote"
        color: P.dangerText
        wrapMode: Text.Wrap
    }
}
