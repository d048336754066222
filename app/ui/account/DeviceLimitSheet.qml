// The sheet shown when this Mac cannot be registered because the plan's devices are all
// taken: the limit, the slots used, every device of the account with a button to give it
// up for this Mac after a confirmation (the model's alert, which the sheet's alert host
// presents over the whole sheet), and the device-change allowance.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Item {
    id: root

    readonly property alias screen: screen

    DeviceLimitScreen {
        id: screen
        model: AppModel
    }

    SettingsScreen {
        anchors.fill: parent

        SettingsCard {
            objectName: "explanation"
            Layout.topMargin: 16

            Item {
                Layout.fillWidth: true
                implicitHeight: explanation.implicitHeight + 32

                RowLayout {
                    id: explanation
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    spacing: 12

                    SettingsIconTile {
                        Layout.alignment: Qt.AlignTop
                        icon: "laptopcomputer.and.iphone"
                        size: 36
                        color: P.dangerText
                        fill: P.dangerSoft
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 4

                        VxText {
                            objectName: "title"
                            Layout.fillWidth: true
                            text: screen.title
                            typeStyle: "headline"
                            color: P.text
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        VxText {
                            Layout.fillWidth: true
                            text: L.t("error.DEVICE_LIMIT.body")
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

        SettingsSlotMeter {
            objectName: "meter"
            used: screen.used
            limit: screen.limit
        }

        ColumnLayout {
            objectName: "devices"
            Layout.fillWidth: true
            spacing: 8

            SettingsSectionTitle {
                text: L.t("devices.replace.pick")
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12

                Repeater {
                    model: screen.devices

                    delegate: SettingsCard {
                        id: card

                        required property var modelData

                        objectName: "device." + modelData.id

                        DeviceRow {
                            face: card.modelData
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: P.border
                        }
                        SettingsPressButton {
                            objectName: "replace"
                            Layout.fillWidth: true
                            Accessible.name: card.modelData.replaceA11y
                            onClicked: screen.pick(card.modelData.id)

                            contentItem: Item {
                                implicitHeight: Math.max(30, replaceLabel.implicitHeight) + 8
                                implicitWidth: replaceLabel.implicitWidth + 16

                                Row {
                                    id: replaceLabel
                                    anchors.centerIn: parent
                                    spacing: 6

                                    Symbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        symbol: "arrow.left.arrow.right"
                                        size: 13
                                        color: P.accentText
                                    }
                                    VxText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: L.t("error.DEVICE_LIMIT.replace")
                                        typeStyle: "footnote"
                                        weight: Font.DemiBold
                                        color: P.accentText
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        SettingsChangeLimitCard {
            objectName: "changeLimit"
            text: screen.changeLimitText
            blocked: screen.changeBlockedText
        }
    }
}
