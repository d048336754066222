// Stand-in for the panel's problem banner until it is built: takes no space.
import QtQuick

Item {
    implicitHeight: 0
}
