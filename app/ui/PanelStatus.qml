// Stand-in for the panel's status block until it is built: takes no space. `toggle` is the
// ring's action.
import QtQuick

Item {
    signal toggle()

    implicitHeight: 0
}
