// The rules of the automatic server type under its option: three switches, the note while
// the kill switch is off, the remembered networks each with a menu for its server kind, and
// the button that forgets them all at once. Shown only while the server type is "auto".
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

ColumnLayout {
    id: root

    readonly property alias rules: rules

    Layout.fillWidth: true
    spacing: 24

    ServerTypeRules {
        id: rules
        model: AppModel
    }

    component Note: VxText {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        typeStyle: "footnote"
        weight: Font.Normal
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        objectName: "switches"
        Layout.fillWidth: true
        spacing: 8

        SettingsSectionTitle {
            text: L.t("settings.section.advanced")
        }

        SettingsCard {
            dashed: false

            Repeater {
                model: rules.switches

                delegate: SwitchRow {
                    required property var modelData

                    objectName: modelData.key
                    title: modelData.key
                    note: modelData.body
                    isOn: modelData.on
                    last: modelData.last
                    onToggled: on => rules.flip(modelData.key, on)
                }
            }
        }

        Note {
            objectName: "killSwitchOff"
            visible: rules.killSwitchNote
            text: L.t("serverType.switchDuring.killSwitchOff")
        }
    }

    ColumnLayout {
        objectName: "networks"
        Layout.fillWidth: true
        spacing: 8

        SettingsSectionTitle {
            text: L.t("serverType.networks")
        }

        SettingsCard {
            dashed: false

            SettingsRow {
                objectName: "empty"
                visible: rules.empty
                title: L.t("serverType.networks.empty")
                subtitle: undefined
                value: undefined
                color: P.textSecondary
                last: true
                textHidden: false
            }

            Repeater {
                model: rules.networks

                delegate: SettingsRow {
                    id: row

                    required property var modelData

                    objectName: "network." + modelData.network
                    title: modelData.title
                    subtitle: undefined
                    value: modelData.choiceText
                    valueNumeric: false
                    color: P.text
                    last: modelData.last
                    textHidden: false

                    Item {
                        id: menuButton
                        objectName: "menu"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 22
                        implicitHeight: 22
                        Accessible.role: Accessible.ButtonMenu
                        Accessible.name: row.modelData.title
                        Accessible.description: row.modelData.choiceText
                        Accessible.onPressAction: menu.popup(menuButton, 0, menuButton.height)

                        MacHover {
                            id: hover
                            anchors.fill: parent
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: Look.signal ? 3 : 6
                            color: hover.tint
                        }

                        Symbol {
                            anchors.centerIn: parent
                            symbol: "chevron.up.chevron.down"
                            size: 12
                            color: P.textSecondary
                            Accessible.ignored: true
                        }

                        TapHandler {
                            onTapped: menu.popup(menuButton, 0, menuButton.height)
                        }

                        MacMenu {
                            id: menu
                            objectName: "choices"

                            Repeater {
                                model: rules.menu

                                delegate: MacMenuItem {
                                    required property var modelData

                                    objectName: "choice." + modelData.id
                                    text: modelData.text
                                    onTriggered: rules.choose(row.modelData.network, modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }

        Note {
            text: L.t("serverType.networks.body")
        }

        SettingsButton {
            objectName: "forget"
            kind: SettingsButtonStyle.Kind.outline
            text: L.t("serverType.networks.forget")
            enabled: !rules.empty
            onClicked: rules.forget()
        }
    }
}
