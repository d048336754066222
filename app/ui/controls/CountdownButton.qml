// A standard button held disabled while the service's rate limit lasts, counting down the
// seconds left in place of its title. Reads `blockedUntil` and the clock of `model`.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Ui

Item {
    id: root

    property QtObject model: AppModel
    property string title
    property int kind: Design.ButtonKind.primary
    property bool loading: false

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    Layout.fillWidth: true

    Countdown {
        id: countdown
        model: root.model
        title: root.title
        enabled: root.enabled
        running: root.visible
    }

    VxButton {
        id: button
        anchors.fill: parent
        title: countdown.label
        kind: root.kind
        loading: root.loading
        enabled: countdown.ready
        onClicked: root.clicked()
    }
}
