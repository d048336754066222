// The look of the application: pulse or signal.
import QtQuick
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
        screen: "style"
    }
}
