// The glyph that ends a tappable row: "chevron.forward" at 13 points in the tertiary text colour,
// turned round right to left. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Symbol {
    symbol: "chevron.forward"
    size: 13
    color: P.textTertiary
}
