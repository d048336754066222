// The hairline between the menu-bar panel's sections.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    implicitHeight: 1
    height: 1
    color: P.border
    Accessible.ignored: true
}
