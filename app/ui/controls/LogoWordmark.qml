// The wordmark, tinted, as high as the caller makes it (28 unless told) and height × 80/28 wide;
// left to right in every language.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    property color color: P.text

    implicitHeight: 28
    implicitWidth: height * 80 / 28
    Accessible.role: Accessible.StaticText
    Accessible.name: L.t("onboarding.wordmark")

    ArtworkImage {
        anchors.fill: parent
        name: "LogoType"
        tint: root.color
    }
}
