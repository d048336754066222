// The sign-in screen's password step: the address and the password, and the way back to
// an e-mailed code.
import QtQuick
import Tolvo.Design
import Tolvo.Screens
import Tolvo.Ui

Column {
    id: root

    required property SignInFlow flow
    property bool takesFocus: true

    spacing: 16

    VxText {
        objectName: "title"
        width: parent.width
        text: L.t("auth.password.title")
        typeStyle: "title2"
        color: P.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    VxText {
        objectName: "body"
        width: parent.width
        text: L.t("auth.password.body")
        typeStyle: "callout"
        color: P.textSecondary
        wrapMode: Text.Wrap
    }

    // Return here does nothing: the password comes next.
    SignInField {
        objectName: "emailField"
        width: parent.width
        text: root.flow.email
        placeholder: L.t("auth.email.placeholder")
        hints: Qt.ImhEmailCharactersOnly
        takesFocus: root.takesFocus
        onEdited: text => root.flow.email = text
    }

    SignInField {
        objectName: "passwordField"
        width: parent.width
        text: root.flow.password
        secret: true
        // Drawn as an unfocused field, focused or not.
        showsFocus: false
        placeholder: L.t("auth.password.placeholder")
        onEdited: text => root.flow.password = text
        onAccepted: root.flow.passwordSignIn()
    }

    InlineError {
        objectName: "error"
        width: parent.width
        visible: root.flow.hasError
        text: root.flow.error
    }

    Item {
        width: parent.width
        height: emailCode.implicitHeight

        SignInMethod {
            id: emailCode
            objectName: "emailCode"
            anchors.left: parent.left
            title: L.t("auth.method.email")
            enabled: root.flow.passwordChoiceEnabled
            onClicked: root.flow.backToEmail()
        }
    }
}
