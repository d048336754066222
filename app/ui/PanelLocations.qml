// Stand-in for the panel's location list until it is built: takes no space. `pick` is the
// action for a tapped row.
import QtQuick

Item {
    signal pick(var key)

    implicitHeight: 0
}
