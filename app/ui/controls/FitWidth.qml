// Content laid out for a design size `w` × `h`: shown at that size where the width offered
// allows, shrunk as a whole where it does not; more width goes to the content at full size.
// As high as the shrunk content. Without a width of its own it takes the design width.
import QtQuick
import Tolvo.Ui

Item {
    id: root

    property real w
    property real h
    default property alias content: holder.data
    // How much the content is shrunk: never grown.
    readonly property real fit: width > 0 && w > 0 ? Math.min(width / w, 1) : 1

    implicitWidth: w
    implicitHeight: h * fit

    Item {
        id: holder
        width: Math.max(root.width, root.w)
        height: root.h
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        scale: root.fit
        transformOrigin: Item.Center
    }
}
