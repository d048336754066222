// A single-line text field of the sign-in screens in its frame: the border by focus and
// validity, and in the pulse look a soft ring while focused. The text runs left to right
// and starts at the left edge in every language: addresses and passwords are not words.
import QtQuick
import Tolvo.Design
import Tolvo.Screens
import Tolvo.Ui

LeftToRightOnly {
    id: root

    property alias text: input.text
    property string placeholder
    property bool secret: false
    property bool invalid: false
    // Whether keyboard focus shows in the frame (the accent border, the pulse look's ring);
    // some screens draw their field the same with and without it.
    property bool showsFocus: true
    // The type style of the text and the placeholder.
    property string typeStyle: "callout"
    // Asks for keyboard focus as soon as it is shown.
    property bool takesFocus: false
    // What the input method may offer: this platform has no saved-address filling, so
    // the hints say what kind of text it is.
    property int hints: Qt.ImhNone
    readonly property bool focused: input.activeFocus
    readonly property alias input: input

    // The text as the user changed it (not when set from outside).
    signal edited(string text)
    // Return or Enter.
    signal accepted()

    implicitWidth: 280
    implicitHeight: Math.max(44, input.implicitHeight + 16)
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholder

    SignInFieldStyle {
        id: style
        focused: input.activeFocus && root.showsFocus
        invalid: root.invalid
    }

    Rectangle {
        objectName: "halo"
        visible: style.halo
        anchors.fill: parent
        anchors.margins: -4
        radius: 18
        color: P.accentSoft
    }

    Rectangle {
        objectName: "frame"
        anchors.fill: parent
        radius: style.radius
        color: P.surface
    }

    // The border inside the shape, above the fill; faded on its own.
    Rectangle {
        objectName: "border"
        anchors.fill: parent
        radius: style.radius
        color: "transparent"
        border.width: style.borderWidth
        border.color: P[style.borderToken]
        opacity: style.borderOpacity
    }

    TextInput {
        id: input
        objectName: "input"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: TextInput.AlignLeft
        clip: true
        color: P.text
        selectionColor: P.accentSoft
        selectedTextColor: P.text
        echoMode: root.secret ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        inputMethodHints: root.hints | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                          | (root.secret ? Qt.ImhSensitiveData | Qt.ImhHiddenText : 0)
        selectByMouse: true
        font: (Typography.revision, Typography.font(root.typeStyle, -1, false, false))
        onTextEdited: root.edited(text)
        Keys.onReturnPressed: root.accepted()
        Keys.onEnterPressed: root.accepted()
    }

    VxFontText {
        objectName: "placeholder"
        visible: input.text === "" && input.preeditText === ""
        anchors.left: input.left
        anchors.right: input.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.placeholder
        typeStyle: root.typeStyle
        color: P.textTertiary
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    FocusTaker {
        target: input
        when: root.takesFocus && root.visible
    }
}
