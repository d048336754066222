// A settings row whose control is a switch. The switch's accessible name is the row's
// title and its hint the note (empty without one); `toggled` reports the user's change and
// the switch goes on showing `isOn`, which its owner keeps.
import QtQuick
import Tolvo.Ui

ControlRow {
    id: root

    property bool isOn: false
    signal toggled(bool on)

    // What assistive technologies hear after the title: the note, or nothing.
    readonly property string hint: root.note ?? ""

    MacSwitch {
        id: toggle
        objectName: "switch"
        text: L.t(root.title)
        checked: root.isOn
        Accessible.description: root.hint
        onToggled: {
            const on = checked
            // The owner's value decides what shows.
            checked = Qt.binding(() => root.isOn)
            root.toggled(on)
        }
    }
}
