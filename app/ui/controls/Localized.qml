// The root of a window's, sheet's or panel's content: mirrors the layout of everything
// inside while the language reads right to left.
import QtQuick
import Tolvo.Ui

Item {
    LayoutMirroring.enabled: L.rightToLeft
    LayoutMirroring.childrenInherit: true
}
