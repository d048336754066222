// The sign-in screen's first step: the address, the way to a code or a password, and
// the service's terms.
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
        text: L.t("auth.email.title")
        typeStyle: "title2"
        color: P.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    VxText {
        objectName: "body"
        width: parent.width
        text: L.t("auth.email.body")
        typeStyle: "callout"
        color: P.textSecondary
        wrapMode: Text.Wrap
    }

    SignInField {
        id: field
        objectName: "emailField"
        width: parent.width
        text: root.flow.email
        placeholder: L.t("auth.email.placeholder")
        hints: Qt.ImhEmailCharactersOnly
        takesFocus: root.takesFocus
        onEdited: text => root.flow.email = text
        onAccepted: root.flow.sendCode()
    }

    InlineError {
        objectName: "addressHint"
        width: parent.width
        visible: root.flow.addressInvalid && !field.focused
        text: L.t("auth.email.invalid")
    }

    InlineError {
        objectName: "error"
        width: parent.width
        visible: root.flow.hasError
        text: root.flow.error
    }

    Column {
        objectName: "methods"
        width: parent.width

        Item {
            width: parent.width
            height: deviceCode.implicitHeight

            SignInMethod {
                id: deviceCode
                objectName: "deviceCode"
                anchors.left: parent.left
                title: L.t("auth.method.deviceCode")
                enabled: root.flow.deviceCodeEnabled
                onClicked: root.flow.chooseDeviceCode()
            }
        }
        Item {
            width: parent.width
            height: password.implicitHeight

            SignInMethod {
                id: password
                objectName: "password"
                anchors.left: parent.left
                title: L.t("auth.method.password")
                enabled: root.flow.passwordChoiceEnabled
                onClicked: root.flow.choosePassword()
            }
        }
    }

    Column {
        objectName: "legal"
        width: parent.width
        topPadding: 8

        VxText {
            width: parent.width
            text: L.t("auth.legal")
            typeStyle: "caption"
            weight: Font.Normal
            color: P.textTertiary
            wrapMode: Text.Wrap
        }

        RowOrColumn {
            objectName: "links"
            width: parent.width
            rowSpacing: 16

            OnboardingTextButton {
                objectName: "terms"
                accessibleName: terms.text
                onClicked: root.flow.openTerms()

                VxText {
                    id: terms
                    text: L.t("common.terms")
                    typeStyle: "caption"
                    color: P.accentText
                }
            }
            OnboardingTextButton {
                objectName: "privacy"
                accessibleName: privacy.text
                onClicked: root.flow.openPrivacy()

                VxText {
                    id: privacy
                    text: L.t("common.privacyPolicy")
                    typeStyle: "caption"
                    color: P.accentText
                }
            }
        }
    }
}
