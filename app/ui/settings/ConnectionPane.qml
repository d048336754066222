// The connection pane: the server type (a link to its screen while the account offers the
// automatic choice, else the stealth switch), the kill switch, on-demand reconnection, the
// direct route for local sites where it is offered, and the preferred protocol. It holds
// nothing: every control reads and writes the model.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property alias pane: pane

    ConnectionPaneState {
        id: pane
        model: AppModel
    }

    component Selection: Item {
        id: mark

        property bool on: false

        implicitWidth: 16
        implicitHeight: 16
        Accessible.ignored: true

        // The stroke lies inside the circle's bounds.
        OutlinedShape {
            objectName: "circle"
            anchors.fill: parent
            radius: width / 2
            outline: mark.on ? P.accent : P.textTertiary
            outlineWidth: mark.on ? 5 : 1.5
        }
    }

    SettingsCard {
        objectName: "switches"
        dashed: false

        SettingsPressButton {
            objectName: "serverType"
            visible: pane.showsServerType
            text: L.t("serverType.title")
            onClicked: pane.openServerType()

            contentItem: SettingsRow {
                icon: ""
                title: L.t("serverType.title")
                subtitle: undefined
                value: pane.serverTypeValue
                valueNumeric: false
                color: P.text
                last: false
                textHidden: false

                Chevron {}
            }
        }
        SwitchRow {
            objectName: "stealth"
            visible: pane.showsStealth
            title: "settings.stealth"
            note: pane.stealthNote
            last: false
            isOn: AppModel.stealthOn
            onToggled: on => pane.setStealth(on)
        }
        SwitchRow {
            objectName: "killSwitch"
            title: "settings.killSwitch"
            note: L.t("settings.killSwitch.body.ios")
            last: pane.killSwitchLast
            isOn: AppModel.killSwitch
            onToggled: on => AppModel.killSwitch = on
        }
        SwitchRow {
            objectName: "onDemand"
            visible: pane.showsOnDemand
            title: "settings.onDemand"
            note: L.t("settings.onDemand.body")
            last: pane.onDemandLast
            isOn: AppModel.onDemand
            onToggled: on => AppModel.onDemand = on
        }
        SwitchRow {
            objectName: "directSites"
            visible: pane.showsDirectSites
            title: "settings.directSites"
            note: pane.directSitesNote
            last: true
            isOn: AppModel.directSites
            onToggled: on => AppModel.directSites = on
        }
    }

    ColumnLayout {
        objectName: "protocol"
        Layout.fillWidth: true
        spacing: 8

        SettingsSectionTitle {
            text: L.t("settings.protocol")
        }
        SettingsCard {
            objectName: "protocols"
            dashed: false

            Repeater {
                model: pane.protocols

                delegate: SettingsPressButton {
                    id: option

                    required property var modelData
                    required property int index

                    objectName: "option." + modelData.id
                    text: modelData.title
                    Accessible.selectable: true
                    Accessible.selected: modelData.selected
                    onClicked: pane.chooseProtocol(modelData.id)

                    contentItem: SettingsRow {
                        icon: ""
                        title: option.modelData.title
                        subtitle: option.modelData.body
                        value: undefined
                        valueNumeric: false
                        color: P.text
                        last: option.index === pane.protocols.length - 1
                        textHidden: false

                        Selection {
                            objectName: "selection"
                            on: option.modelData.selected
                        }
                    }
                }
            }
        }
        Footer {
            text: L.t("settings.protocol.note")
        }
    }
}
