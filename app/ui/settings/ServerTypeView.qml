// The server type: automatic, stealth or normal, and under "auto" the rules of the automatic
// mode with the remembered networks. Each time it comes into view it reads the per-network
// memory anew, so networks the tunnel side learnt meanwhile show.
import QtQuick
import QtQuick.Layouts
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

ChoiceList {
    id: root

    readonly property alias screen: screen

    title: screen.title
    options: screen.options
    selected: screen.selected
    footer: screen.footer
    onPick: id => screen.pick(id)

    ChoiceScreen {
        id: screen
        model: AppModel
        screen: "serverType"
    }

    Component.onCompleted: screen.appear()
    onVisibleChanged: if (visible) screen.appear()

    Loader {
        objectName: "rules"
        active: screen.rules
        visible: active
        Layout.fillWidth: true
        sourceComponent: ServerTypeAdvanced {}
    }
}
