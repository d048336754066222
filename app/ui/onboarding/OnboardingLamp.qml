// A 10-point status lamp of the slide art: filled and outlined in the accent when on, an
// empty outline when off. Decoration: hidden from accessibility.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    property bool on: false

    width: 10
    height: 10
    radius: 2
    color: on ? P.accent : "transparent"
    border.width: 1.5
    border.color: on ? P.accent : P.textSecondary
    Accessible.ignored: true
}
