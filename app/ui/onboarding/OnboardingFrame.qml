// The card that frames a slide's art: the art laid out 340 high at the card's width,
// shrunk to fit a shorter card and never enlarged, centred. Decoration: the page around it
// carries the words.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    default property alias content: art.data
    readonly property real artScale: OnboardingArt.frameScale(height)
    readonly property real cornerRadius: Look.signal ? 8 : 20

    implicitWidth: 380
    implicitHeight: OnboardingArt.artHeight
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: P.surface
        clip: true

        Item {
            id: art
            objectName: "art"
            anchors.centerIn: parent
            width: root.width
            height: OnboardingArt.artHeight
            scale: root.artScale
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: P.border
    }
}
