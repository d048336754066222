// Content that keeps its left-to-right layout in every language: code boxes, flags,
// protocol chips, the connect ring, the logo.
import QtQuick
import Tolvo.Ui

Item {
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
}
