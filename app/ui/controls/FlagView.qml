// A country's flag in a circle with a 1-point `border` ring; without a bundled image, the
// code in upper case. Always laid out left to right; named by the country's name.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    // A two-letter region code in any case.
    property string code
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: (void L.lang, FlagNames.name(code))

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: P.surfaceAlt
    }
    FlagImage {
        id: image
        objectName: "image"
        anchors.fill: parent
        code: root.code
    }
    Text {
        objectName: "fallback"
        visible: !image.found
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.size - 4)
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: root.code.toUpperCase()
        // The look's face in every language, at a fixed size: it does not follow the text size.
        font: (Typography.revision, Typography.fixedFont(Math.max(1, 0.36 * root.size), Font.Medium,
                                                          false))
        color: P.textSecondary
        Accessible.ignored: true
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: P.border
    }
}
