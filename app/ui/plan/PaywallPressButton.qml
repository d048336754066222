// The dashboard's button style: the whole label takes the tap and shrinks to 0.98 about its
// centre while pressed (not under reduced motion), springing with `vxPress`; nothing else
// changes on press.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.AbstractButton {
    id: root

    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    Accessible.role: Accessible.Button

    scale: PaywallKit.pressScale(down, SystemTraits.reduceMotion)
    Behavior on scale { NumberAnimation { duration: Tokens.vxPress.duration; easing: Tokens.vxPress.easing } }
}
