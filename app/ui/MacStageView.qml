// Stands in for the stage screens until they are built.
import QtQuick

Item {
    property int stage
}
