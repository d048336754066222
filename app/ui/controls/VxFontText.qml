// A text set with its type style's font alone: as VxText, without the added line spacing of
// Persian and Arabic, for the texts the design sets with the font only (figures, headlines,
// button labels), which keep the style's height in every language.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

VxText {
    fontOnly: true
}
