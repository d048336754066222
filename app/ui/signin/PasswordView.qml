// The password screen of the settings window: a code e-mailed to the account, then the
// code and the new password together; a save closes the screen.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t(flow.titleKey)
    readonly property alias flow: flow

    // A save succeeded; whoever pushed the screen takes it away.
    signal dismissed()

    PasswordFlow {
        id: flow
        model: AppModel
        onDismissed: root.dismissed()
    }

    Component.onCompleted: flow.appear()

    VxText {
        objectName: "intro"
        Layout.fillWidth: true
        text: L.t("settings.password.body")
        typeStyle: "body"
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    VxText {
        objectName: "signsOut"
        visible: flow.has
        Layout.fillWidth: true
        text: L.t("settings.password.signsOut")
        typeStyle: "body"
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        objectName: "codeColumn"
        visible: flow.sent
        Layout.fillWidth: true
        spacing: 8

        VxText {
            objectName: "sentTo"
            Layout.fillWidth: true
            text: flow.sentToText
            typeStyle: "callout"
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }

        // The entry writes its own code as it is typed; the flow's code reaches it by
        // assignment rather than a binding the entry would break.
        OTPInput {
            id: entry
            objectName: "entry"
            // At the leading edge; the boxes themselves run left to right.
            Layout.alignment: Qt.AlignLeft
            error: flow.errorLook
            disabled: flow.busy
            shakeTrigger: flow.shakes
            onCodeChanged: flow.code = code
            onEdited: flow.codeEdited()
            Component.onCompleted: code = flow.code
        }

        Connections {
            target: flow
            function onChanged() {
                if (entry.code !== flow.code)
                    entry.code = flow.code
            }
        }
    }

    ColumnLayout {
        objectName: "passwordColumn"
        visible: flow.sent
        Layout.fillWidth: true
        spacing: 8

        SignInField {
            objectName: "password"
            Layout.fillWidth: true
            implicitHeight: 52
            secret: true
            showsFocus: false
            typeStyle: "body"
            placeholder: L.t("settings.password.new")
            text: flow.password
            onEdited: text => flow.password = text
            onAccepted: flow.save()
        }

        VxText {
            objectName: "rule"
            Layout.fillWidth: true
            text: L.t("settings.password.rule")
            typeStyle: "footnote"
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }

    Item {
        visible: flow.sent
        Layout.fillWidth: true
        implicitHeight: resend.implicitHeight

        OnboardingTextButton {
            id: resend
            objectName: "resend"
            anchors.left: parent.left
            enabled: !flow.busy
            opacity: enabled ? 1 : 0.5
            accessibleName: resendLabel.text
            onClicked: flow.send()

            VxText {
                id: resendLabel
                text: L.t("auth.otp.resend")
                typeStyle: "callout"
                weight: Font.DemiBold
                color: P.accentText
            }
        }
    }

    InlineError {
        objectName: "error"
        visible: flow.hasError
        Layout.fillWidth: true
        text: flow.error
    }

    CountdownButton {
        objectName: "main"
        Layout.fillWidth: false
        title: L.t(flow.buttonTitleKey)
        kind: flow.buttonKind
        loading: flow.busy
        enabled: flow.buttonEnabled
        onClicked: flow.submit()
    }
}
