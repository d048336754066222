// Stands in for the update-required screen until it is built.
import QtQuick

Item {
    property bool osTooOld: false
}
