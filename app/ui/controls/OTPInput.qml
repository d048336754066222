// The six-digit code entry: one almost invisible text field over six boxes, so that typing,
// deleting and pasting work on one text. The code is cleaned on every change (OtpCode);
// the boxes run left to right in every language.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // The owner's code; the owner may clear or set it.
    property alias code: otp.code
    property bool error: false
    property bool disabled: false
    // Every change shakes the input once.
    property int shakeTrigger: 0
    readonly property bool focused: field.activeFocus

    // After every change that leaves at least one digit.
    signal edited()
    // When six digits are complete, and on Return with six.
    signal completed()

    implicitWidth: 6 * 52 + 5 * 8
    implicitHeight: 56

    OtpCode {
        id: otp
        error: root.error
        focused: field.activeFocus
        onEdited: root.edited()
        onCompleted: root.completed()
    }
    // The value the input starts with is the owner's and is left as it is.
    Component.onCompleted: otp.watching = true

    TextInput {
        id: field
        objectName: "field"
        anchors.fill: parent
        opacity: 0.02
        text: otp.code
        enabled: !root.disabled
        activeFocusOnPress: false
        cursorVisible: false
        Accessible.name: L.t("auth.otp.title")
        onTextEdited: otp.code = text
        Keys.onReturnPressed: otp.submit()
        Keys.onEnterPressed: otp.submit()
    }

    FocusTaker {
        target: field
        when: !root.disabled
    }

    Shake {
        id: shake
        trigger: SystemTraits.reduceMotion ? 0 : root.shakeTrigger
    }

    LeftToRightOnly {
        id: boxes
        objectName: "boxes"
        anchors.fill: parent
        opacity: root.disabled ? 0.5 : 1
        Accessible.ignored: true
        transform: Translate { x: shake.offset }
        readonly property font digits: Typography.revision, Typography.fixedFont(28, Font.DemiBold, true)

        Row {
            spacing: 8
            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    objectName: "box" + index
                    width: 52
                    height: 56
                    radius: otp.radius
                    color: P.surfaceAlt
                    border.color: otp.borderColors[index]
                    border.width: otp.borderWidths[index]

                    Text {
                        anchors.centerIn: parent
                        text: Array.from(otp.code)[parent.index] ?? ""
                        textFormat: Text.PlainText
                        // The look's monospaced face, semibold, at a fixed 28 points.
                        font: boxes.digits
                        color: P.text
                    }
                }
            }
        }
    }

    TapHandler {
        enabled: !root.disabled
        onTapped: field.forceActiveFocus()
    }
}
