// The sign-in screen: the e-mail step, then the code step (an e-mailed code or one shown on
// another device) or the password step, with the step's button at the bottom. Every
// decision is SignInFlow's; the screen's state ends with the screen.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Item {
    id: root

    readonly property alias flow: flow
    // The address field takes keyboard focus whenever its step shows.
    property bool fieldsTakeFocus: true

    implicitWidth: 440
    implicitHeight: page.implicitHeight + bottom.implicitHeight + 32

    SignInFlow {
        id: flow
        objectName: "flow"
        model: AppModel
    }

    // Every step change fades the new form in; errors fade in faster.
    readonly property int step: flow.step
    onStepChanged: if (!SystemTraits.reduceMotion) stepFade.restart()

    OnboardingScreen {
        id: page
        objectName: "page"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottom.top
        spacing: 12

        OnboardingTopBar {
            objectName: "topBar"
            width: parent.width
            hasBack: flow.canGoBack
            onBack: flow.backToEmail()
            backLabel: L.t("auth.otp.changeEmail")

            OnboardingStepLabel {
                objectName: "stepLabel"
                index: flow.stepIndex
                count: flow.stepCount
            }
        }

        Item {
            id: forms
            width: parent.width
            height: childrenRect.height

            NumberAnimation {
                id: stepFade
                target: forms
                property: "opacity"
                from: 0
                to: 1
                duration: Tokens.vxBase.duration
                easing: Tokens.vxBase.easing
            }

            SignInEmailForm {
                objectName: "emailForm"
                width: parent.width
                visible: flow.step === SignInFlow.Step.email
                flow: flow
                takesFocus: root.fieldsTakeFocus
            }

            SignInPasswordForm {
                objectName: "passwordForm"
                width: parent.width
                visible: flow.step === SignInFlow.Step.password
                flow: flow
                takesFocus: root.fieldsTakeFocus
            }

            SignInCodeForm {
                objectName: "codeForm"
                width: parent.width
                visible: flow.step === SignInFlow.Step.code
                flow: flow
            }
        }
    }

    Item {
        id: bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.bottomMargin: 32
        implicitHeight: button.implicitHeight
        height: implicitHeight

        CountdownButton {
            id: button
            objectName: "submit"
            anchors.fill: parent
            model: AppModel
            title: L.t(flow.buttonTitleKey)
            kind: flow.buttonKind
            enabled: flow.buttonEnabled
            loading: flow.busy
            onClicked: flow.submit()
        }
    }
}
