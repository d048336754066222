// The settings window's switch at the small control size: an accent track while on, the
// knob sliding between the ends. Its text is the accessible name only; nothing is drawn of it.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.Switch {
    id: control

    implicitWidth: 26
    implicitHeight: 15
    padding: 0
    spacing: 0
    focusPolicy: Qt.TabFocus
    Accessible.name: text

    contentItem: Item {}

    indicator: Rectangle {
        objectName: "track"
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? P.accent : P.borderStrong
        opacity: control.enabled ? 1 : 0.4

        Rectangle {
            objectName: "knob"
            width: parent.height - 2
            height: width
            radius: width / 2
            y: 1
            x: control.checked !== control.mirrored ? parent.width - width - 1 : 1
            color: P.textOnAccent

            Behavior on x {
                enabled: !SystemTraits.reduceMotion
                NumberAnimation {
                    duration: Tokens.vxFast.duration
                    easing.type: Easing.OutCubic
                }
            }
        }
    }
}
