// A named symbol of the bundled set in one palette colour, `size` points square; symbols
// that point along the reading direction turn round right to left. Decorative: hidden
// from accessibility.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

SymbolGlyph {
    property real size: 15

    implicitWidth: size
    implicitHeight: size
    rightToLeft: L.rightToLeft
    Accessible.ignored: true
}
