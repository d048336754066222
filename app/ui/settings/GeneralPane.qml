// The general pane: the interface language, the look and the theme, launching at login, and
// for a signed-in user the recent locations. It works at every stage, before sign-in too.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property alias pane: pane
    // The hosting window's active state: the user may have changed the login item in the
    // system's settings meanwhile.
    readonly property bool windowActive: Window.active

    GeneralPaneState {
        id: pane
        model: AppModel
    }

    Component.onCompleted: pane.refreshLogin()
    onWindowActiveChanged: pane.refreshLogin()

    SettingsCard {
        objectName: "appearance"
        dashed: false

        ControlRow {
            objectName: "language"
            title: "settings.language"
            last: false

            MacPopUpButton {
                objectName: "languagePicker"
                label: L.t("settings.language")
                options: pane.languages.map(l => ({ id: l.code, title: l.name }))
                current: L.lang
                onPicked: code => pane.setLanguage(code)
            }
        }
        ControlRow {
            objectName: "style"
            title: "settings.style"
            note: pane.styleNote
            last: false

            MacSegmented {
                objectName: "stylePicker"
                label: L.t("settings.style")
                options: [{ id: "pulse", title: L.t("settings.style.pulse") },
                          { id: "signal", title: L.t("settings.style.signal") }]
                current: Look.signal ? "signal" : "pulse"
                onPicked: id => Look.style = id === "signal" ? Design.AppStyle.signal
                                                             : Design.AppStyle.pulse
            }
        }
        SettingsRow {
            objectName: "themeLocked"
            visible: pane.themeLocked
            icon: ""
            title: L.t("settings.theme")
            subtitle: undefined
            value: L.t("settings.theme.locked")
            valueNumeric: false
            color: P.text
            last: true
            textHidden: false
            Accessible.role: Accessible.StaticText
            Accessible.name: title + ", " + value

            Symbol {
                symbol: "lock.fill"
                size: 11
                color: P.textTertiary
            }
        }
        ControlRow {
            objectName: "theme"
            visible: !pane.themeLocked
            title: "settings.theme"
            last: true

            MacSegmented {
                objectName: "themePicker"
                label: L.t("settings.theme")
                options: [{ id: "system", title: L.t("settings.theme.system") },
                          { id: "light", title: L.t("settings.theme.light") },
                          { id: "dark", title: L.t("settings.theme.dark") }]
                current: AppModel.theme
                onPicked: id => AppModel.theme = id
            }
        }
    }

    ColumnLayout {
        objectName: "startUp"
        Layout.fillWidth: true
        spacing: 8

        SettingsCard {
            dashed: false

            SwitchRow {
                objectName: "launchAtLogin"
                title: "settings.launchAtLogin"
                note: L.t("settings.launchAtLogin.body")
                last: !pane.showsRecents
                isOn: pane.login.on
                onToggled: on => pane.login.set(on)
            }
            SwitchRow {
                objectName: "recents"
                visible: pane.showsRecents
                title: "settings.recents"
                last: true
                isOn: AppModel.showRecents
                onToggled: on => AppModel.showRecents = on
            }
        }
        InlineError {
            objectName: "loginError"
            visible: pane.login.failed
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: L.t("error.generic")
        }
    }
}
