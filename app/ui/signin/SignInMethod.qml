// One choice of sign-in method under a form: a text button in the accent colour, faded
// while it cannot be chosen.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

OnboardingTextButton {
    id: root

    property string title

    opacity: enabled ? (pressed ? 0.6 : 1) : 0.4
    accessibleName: title

    VxFontText {
        text: root.title
        typeStyle: "callout"
        weight: Font.DemiBold
        color: P.accentText
    }
}
