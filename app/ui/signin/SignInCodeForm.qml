// The sign-in screen's code step: where the code went, the six-digit entry, the paste and
// mail chips, and the row that offers a new code once the minute is up. Only the lower
// part follows the one-second timeline.
import QtQuick
import Tolvo.Design
import Tolvo.Screens
import Tolvo.Ui

Column {
    id: root

    required property SignInFlow flow

    Binding {
        target: root.flow
        property: "ticking"
        value: root.visible
    }

    VxText {
        objectName: "title"
        width: parent.width
        text: L.t("auth.otp.title")
        typeStyle: "title2"
        color: P.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    Item {
        width: parent.width
        height: 4
    }

    // The line and the way back beside it, else under it. The address in the line is the
    // user's own text: plain text, its run coloured apart.
    RowOrColumn {
        id: sentToRow
        objectName: "sentToRow"
        width: parent.width
        rowSpacing: 8

        Item {
            objectName: "sentTo"
            implicitWidth: sentToMetrics.advanceWidth + 1
            implicitHeight: sentTo.implicitHeight
            // Side by side, the way back keeps to the trailing edge.
            width: sentToRow.fitsRow ? sentToRow.width - changeEmail.implicitWidth - 8
                                     : sentToRow.width
            height: sentTo.implicitHeight

            TextEdit {
                id: sentTo
                width: parent.width
                textFormat: TextEdit.PlainText
                text: root.flow.sentToText
                readOnly: true
                selectByMouse: false
                activeFocusOnPress: false
                wrapMode: TextEdit.Wrap
                color: P.textSecondary
                font: (Typography.revision, Typography.font("callout", -1, false, false))
                horizontalAlignment: LayoutMirroring.enabled ? TextEdit.AlignRight : TextEdit.AlignLeft
                onTextChanged: run.apply()
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            TextMetrics {
                id: sentToMetrics
                font: sentTo.font
                text: sentTo.text
            }

            TextRun {
                id: run
                document: sentTo.textDocument
                start: root.flow.sentToStart
                length: root.flow.sentToLength
                color: P.text
            }
        }

        OnboardingTextButton {
            id: changeEmail
            objectName: "changeEmail"
            accessibleName: changeLabel.text
            onClicked: root.flow.backToEmail()

            VxFontText {
                id: changeLabel
                text: L.t("auth.otp.changeEmail")
                typeStyle: "callout"
                weight: Font.DemiBold
                color: P.accentText
            }
        }
    }

    Item {
        width: parent.width
        height: 12
    }

    // The boxes run left to right in every language; the entry keeps to the leading edge.
    // It writes its own code as it is typed, so the flow's code reaches it by assignment
    // rather than a binding the entry would break.
    Item {
        width: parent.width
        height: entry.implicitHeight

        OTPInput {
            id: entry
            objectName: "entry"
            anchors.left: parent.left
            error: root.flow.hasError
            disabled: root.flow.entryDisabled
            shakeTrigger: root.flow.shakes
            onCodeChanged: root.flow.code = code
            onEdited: root.flow.codeEdited()
            onCompleted: root.flow.verify()
            Component.onCompleted: code = root.flow.code
        }
    }

    Connections {
        target: root.flow
        function onChanged() {
            if (entry.code !== root.flow.code)
                entry.code = root.flow.code;
        }
    }

    Item {
        width: parent.width
        height: 12
        visible: error.visible
    }

    InlineError {
        id: error
        objectName: "error"
        width: parent.width
        visible: root.flow.hasError
        text: root.flow.error
    }

    Item {
        width: parent.width
        height: 16
    }

    RowOrColumn {
        objectName: "chips"
        width: parent.width
        rowSpacing: 10
        columnSpacing: 8
        enabled: root.flow.chipsEnabled

        SignInChip {
            objectName: "paste"
            symbol: "doc.on.clipboard"
            title: L.t("auth.otp.paste")
            onClicked: root.flow.paste()
        }
        SignInChip {
            objectName: "openMail"
            symbol: "envelope"
            title: L.t("auth.otp.openMail")
            onClicked: root.flow.openMail()
        }
    }

    Item {
        width: parent.width
        height: 16
    }

    Item {
        objectName: "resendRow"
        width: parent.width
        height: Math.max(28, resendContent.implicitHeight)
        enabled: !root.flow.rateLimited
        opacity: root.flow.rateLimited ? 0.4 : 1

        Row {
            id: resendContent
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Spinner {
                objectName: "spinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.flow.resendRow === SignInFlow.Row.verifying
                size: 14
                color: P.accent
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.flow.resendRow === SignInFlow.Row.countdown
                size: 16
                symbol: "timer"
                color: P.textSecondary
                Accessible.ignored: true
            }
            VxText {
                id: resendTextItem
                objectName: "resendText"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.flow.resendRow === SignInFlow.Row.verifying
                         || root.flow.resendRow === SignInFlow.Row.countdown
                text: root.flow.resendRow === SignInFlow.Row.countdown
                      ? L.t(root.flow.resendKey, { seconds: L.num(root.flow.left, 0, false) })
                      : L.t(root.flow.resendKey)
                typeStyle: "callout"
                weight: root.flow.resendRow === SignInFlow.Row.verifying ? Font.DemiBold : -1
                numeric: root.flow.resendRow === SignInFlow.Row.countdown && Look.signal
                color: root.flow.resendRow === SignInFlow.Row.verifying ? P.text : P.textSecondary
            }
            OnboardingTextButton {
                objectName: "resend"
                anchors.verticalCenter: parent.verticalCenter
                visible: !resendTextItem.visible
                accessibleName: resendLabel.text
                onClicked: root.flow.resend()

                VxFontText {
                    id: resendLabel
                    text: L.t(root.flow.resendKey)
                    typeStyle: "callout"
                    weight: Font.DemiBold
                    color: P.accentText
                }
            }
        }
    }
}
