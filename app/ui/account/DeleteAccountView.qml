// Deleting the account from the settings window: a warning whose button asks for a code by
// e-mail, then the six-digit code and the button that deletes. No way back to the warning;
// the screen is built anew each time its route opens, so it starts over.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

ColumnLayout {
    id: root

    readonly property string title: L.t("settings.deleteAccount")
    readonly property alias flow: flow

    spacing: 0

    DeleteAccountFlow {
        id: flow
        model: AppModel
    }

    SettingsScreen {
        Layout.fillWidth: true
        Layout.fillHeight: true

        SettingsCard {
            objectName: "warning"
            visible: !flow.codeStep

            Item {
                Layout.fillWidth: true
                implicitHeight: warning.implicitHeight + 32

                RowLayout {
                    id: warning
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    spacing: 12

                    SettingsIconTile {
                        Layout.alignment: Qt.AlignTop
                        icon: "trash"
                        size: 36
                        color: P.dangerText
                        fill: P.dangerSoft
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 4

                        VxText {
                            Layout.fillWidth: true
                            text: L.t("delete.title")
                            typeStyle: "headline"
                            color: P.text
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        VxText {
                            Layout.fillWidth: true
                            text: L.t("delete.body")
                            typeStyle: "callout"
                            weight: Font.Normal
                            color: P.textSecondary
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "codeStep"
            // Fades in with the base animation as the step changes.
            opacity: flow.codeStep ? 1 : 0
            visible: flow.codeStep
            Layout.fillWidth: true
            spacing: 12

            Behavior on opacity {
                NumberAnimation {
                    duration: Tokens.vxBase.duration
                    easing: Tokens.vxBase.easing
                }
            }

            VxText {
                Layout.fillWidth: true
                text: L.t("delete.code.title")
                typeStyle: "title2"
                color: P.text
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
                error: flow.hasError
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

        InlineError {
            objectName: "error"
            visible: flow.hasError
            Layout.fillWidth: true
            text: flow.error
        }
    }

    // The button bar along the bottom, over the window's background.
    Rectangle {
        objectName: "bar"
        Layout.fillWidth: true
        implicitHeight: button.implicitHeight + 24
        color: P.bg

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: P.border
        }

        CountdownButton {
            id: button
            objectName: "main"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            title: L.t(flow.buttonTitleKey)
            kind: Design.ButtonKind.destructive
            loading: flow.busy
            enabled: flow.buttonEnabled
            onClicked: flow.submit()
        }
    }
}
