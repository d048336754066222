// Four open corner brackets over the item's rectangle, stroked; the slide art's default is
// arms of 22 turning through a radius of 8 in a 2-point line. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

ReticleShape {
    arm: 22
    radius: 8
    lineWidth: 2
    color: P.accent
    Accessible.ignored: true
}
