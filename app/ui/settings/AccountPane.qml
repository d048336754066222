// The account pane: who is signed in and on which plan, sign-out, and the links to the
// device code, the password and the account's deletion.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property alias pane: pane
    // The sign-out confirmation is up; its sheet resets this when it closes.
    property bool confirmSignOut: false

    // The sign-out button's request for the confirmation sheet.
    signal signOutRequested()

    AccountPaneState {
        id: pane
        model: AppModel
    }

    SignOutSheet {
        id: signOutSheet
        objectName: "signOutSheet"
        onClosed: root.confirmSignOut = false
    }

    component Link: SettingsPressButton {
        id: link

        property string route
        property string glyph
        property string title
        property color titleColor: P.text
        property bool last: false

        objectName: route
        text: title
        onClicked: pane.open(route)

        contentItem: SettingsRow {
            icon: link.glyph
            title: link.title
            subtitle: undefined
            value: undefined
            valueNumeric: false
            color: link.titleColor
            last: link.last
            textHidden: false

            Chevron {}
        }
    }

    SettingsCard {
        objectName: "account"
        dashed: false

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12

            SettingsIconTile {
                icon: "person"
                size: 40
                color: P.accentText
                fill: P.accentSoft
                dashed: false
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 3

                // Selectable and copyable, cut in the middle when too long; a copy takes the
                // whole address even then.
                TextEdit {
                    id: email
                    objectName: "email"
                    Layout.fillWidth: true
                    text: fit.elidedText
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    color: P.text
                    selectionColor: P.accentSoft
                    selectedTextColor: P.text
                    font: (Typography.revision, Typography.font("callout", Font.DemiBold, false, false))
                    Accessible.role: Accessible.StaticText
                    Accessible.name: pane.email
                    Keys.onPressed: event => {
                        if (event.matches(StandardKey.Copy) && fit.elidedText !== pane.email) {
                            whole.selectAll()
                            whole.copy()
                            event.accepted = true
                        }
                    }

                    TextMetrics {
                        id: fit
                        font: email.font
                        text: pane.email
                        elide: Text.ElideMiddle
                        elideWidth: email.width
                    }
                    TextEdit {
                        id: whole
                        visible: false
                        textFormat: TextEdit.PlainText
                        text: pane.email
                    }
                }
                RowLayout {
                    objectName: "planLine"
                    spacing: 8

                    VxText {
                        objectName: "planName"
                        text: pane.planName
                        typeStyle: "caption"
                        weight: Font.Normal
                        color: P.textSecondary
                    }
                    SettingsStatusPill {
                        objectName: "pill"
                        visible: pane.hasPill
                        status: pane.pillStatus
                    }
                }
            }
            SettingsButton {
                objectName: "signOut"
                Layout.alignment: Qt.AlignVCenter
                Layout.leftMargin: 0
                kind: SettingsButtonStyle.Kind.secondary
                compact: true
                text: L.t("common.signOut")
                onClicked: {
                    root.confirmSignOut = true
                    root.signOutRequested()
                    signOutSheet.open()
                }
            }
        }
    }

    SettingsCard {
        objectName: "links"
        dashed: false

        Link {
            visible: pane.showsDeviceCode
            route: "deviceCode"
            glyph: "laptopcomputer.and.arrow.down"
            title: L.t("settings.deviceCode")
        }
        Link {
            route: "password"
            glyph: "key"
            title: pane.passwordTitle
            last: true
        }
    }

    SettingsCard {
        objectName: "danger"
        dashed: false

        Link {
            route: "deleteAccount"
            glyph: "trash"
            title: L.t("settings.deleteAccount")
            titleColor: P.dangerText
            last: true
        }
    }
}
