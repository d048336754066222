// The press feedback of the home screen's rows and buttons: a `fill` row takes a
// `surfaceAlt` background while pressed; any other dims to 0.85 and shrinks to 0.98 (not
// under reduced motion). The whole rectangle takes the tap.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

T.AbstractButton {
    id: root

    property bool fill: false
    readonly property bool reduceMotion: SystemTraits.reduceMotion

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button

    scale: HomePieces.pressScale(down, fill, reduceMotion)
    opacity: HomePieces.pressOpacity(down, fill)
    Behavior on scale { NumberAnimation { duration: Tokens.vxPress.duration; easing: Tokens.vxPress.easing } }
    Behavior on opacity { NumberAnimation { duration: Tokens.vxPress.duration; easing: Tokens.vxPress.easing } }

    // Drawn under the button's own background, if it has one.
    Rectangle {
        z: -1
        anchors.fill: parent
        radius: root.background ? root.background.radius ?? 0 : 0
        readonly property string token: HomePieces.pressBackground(root.down, root.fill)
        color: token === "" ? "transparent" : P[token]
        Behavior on color { ColorAnimation { duration: Tokens.vxPress.duration } }
    }
}
