// The application icon in its own colours, `size` square, its corners rounded by 0.22 of the
// size. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property real size: 64

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    ArtworkImage {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        name: "AppIdentityIcon"
        cornerFraction: 0.22
    }
}
