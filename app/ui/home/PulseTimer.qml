// The connection timer of the pulse look: how long the connection has been up, counted
// from the model's connection time once a second; still while frozen or while the
// window's motion is paused. Read as one element.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Item {
    id: root

    property bool frozen: false
    property var model
    readonly property alias seconds: clock.seconds
    readonly property alias running: clock.running

    implicitWidth: label.implicitWidth + 8 + value.implicitWidth
    implicitHeight: Math.max(label.y + label.implicitHeight, value.implicitHeight)

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text + " " + L.duration(clock.seconds)

    PulseTimerState {
        id: clock
        model: root.model ?? null
        frozen: root.frozen
        hidden: root.Environment.motionPaused
    }

    Row {
        spacing: 8
        VxFontText {
            id: label
            objectName: "label"
            Accessible.ignored: true
            // On the value's first baseline.
            y: value.baselineOffset - baselineOffset
            text: L.t("home.stats.duration")
            typeStyle: "footnote"
            weight: Font.Medium
            color: P.textSecondary
        }
        HomeTimerValue {
            id: value
            objectName: "value"
            Accessible.ignored: true
            text: L.duration(clock.seconds)
            frozen: root.frozen
        }
    }
}
