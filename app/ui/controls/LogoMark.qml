// The logo mark with its press: the tip drops onto the stem while `pressed`, with the press
// spring, or at once under reduce motion. Decoration, left to right in every language.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    property bool pressed: false
    property color color: P.text

    implicitWidth: 60
    implicitHeight: 68
    Accessible.ignored: true

    LogoShape {
        objectName: "shape"
        anchors.fill: parent
        color: root.color
        tipY: root.pressed ? 6.18 : 0

        Behavior on tipY {
            enabled: !SystemTraits.reduceMotion
            NumberAnimation {
                duration: Tokens.vxPress.duration
                easing: Tokens.vxPress.easing
            }
        }
    }
}
