// The account's devices against the plan's limit: this Mac in a card of its own, every other
// device with a confirmed removal, one card per free slot, and the device-change allowance.
// It asks the service for the list each time it comes into view.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t("devices.title")
    readonly property alias screen: screen
    // Asks the service each time the screen comes into view; off only to hold a state
    // for a picture.
    property bool loads: true

    DevicesScreen {
        id: screen
        model: AppModel
    }

    Component.onCompleted: if (loads) screen.appear()
    onVisibleChanged: if (visible && loads) screen.appear()

    Item {
        objectName: "spinner"
        visible: !screen.loaded
        Layout.fillWidth: true
        implicitHeight: 32 + spinner.height

        Spinner {
            id: spinner
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            size: 20
            color: P.textSecondary
            running: parent.visible
        }
    }

    ColumnLayout {
        objectName: "header"
        visible: screen.loaded
        Layout.fillWidth: true
        spacing: 10

        VxText {
            objectName: "count"
            Layout.fillWidth: true
            text: screen.countText
            typeStyle: "title2"
            weight: Font.Bold
            numeric: SettingsKit.numeric(Look.style)
            color: P.text
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        SettingsSlotMeter {
            used: screen.used
            limit: screen.limit
        }
        VxText {
            objectName: "free"
            Layout.fillWidth: true
            text: screen.freeText
            typeStyle: "footnote"
            weight: Font.Normal
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }

    VxText {
        objectName: "empty"
        visible: screen.loaded && screen.empty
        Layout.fillWidth: true
        text: L.t("devices.empty")
        typeStyle: "callout"
        weight: Font.Normal
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        objectName: "thisDevice"
        visible: screen.loaded && screen.thisDevice !== null && screen.thisDevice !== undefined
        Layout.fillWidth: true
        spacing: 8

        SettingsSectionTitle {
            text: L.t("devices.thisDevice")
        }
        SettingsCard {
            DeviceRow {
                face: screen.thisDevice ?? ({})
            }
        }
    }

    ColumnLayout {
        objectName: "others"
        visible: screen.loaded && screen.showsOthers
        Layout.fillWidth: true
        spacing: 8

        SettingsSectionTitle {
            text: L.t("devices.section.others")
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12

            Repeater {
                model: screen.others

                delegate: SettingsCard {
                    id: card

                    required property var modelData
                    readonly property bool confirming: screen.confirming === modelData.id

                    objectName: "device." + modelData.id

                    DeviceRow {
                        face: card.modelData
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: P.border
                    }

                    // The remove button, or in its place the confirmation; each change
                    // slides with the base animation.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: card.confirming ? confirm.implicitHeight
                                                        : removeButton.implicitHeight
                        clip: true

                        Behavior on implicitHeight {
                            NumberAnimation {
                                duration: Tokens.vxBase.duration
                                easing: Tokens.vxBase.easing
                            }
                        }

                        SettingsPressButton {
                            id: removeButton
                            objectName: "remove"
                            visible: !card.confirming
                            width: parent.width
                            Accessible.name: card.modelData.removeA11y
                            onClicked: screen.askRemove(card.modelData.id)

                            contentItem: Item {
                                implicitHeight: Math.max(30, removeLabel.implicitHeight) + 8
                                implicitWidth: removeLabel.implicitWidth + 16

                                Row {
                                    id: removeLabel
                                    anchors.centerIn: parent
                                    spacing: 6

                                    Symbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        symbol: "minus.circle"
                                        size: 13
                                        color: P.dangerText
                                    }
                                    VxText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: L.t("devices.removeFromPlan")
                                        typeStyle: "footnote"
                                        weight: Font.DemiBold
                                        color: P.dangerText
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }

                        Item {
                            id: confirm
                            objectName: "confirm"
                            visible: card.confirming
                            width: parent.width
                            height: implicitHeight
                            implicitHeight: confirmColumn.implicitHeight + 30
                            clip: true

                            // Rounded only at the bottom, along the card's own corners.
                            Rectangle {
                                readonly property real corner: SettingsKit.card(Look.style,
                                                                                false).radius
                                y: -corner
                                width: parent.width
                                height: parent.height + corner
                                radius: corner
                                color: P.dangerSoft
                            }

                            ColumnLayout {
                                id: confirmColumn
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                anchors.topMargin: 14
                                spacing: 4

                                VxText {
                                    id: confirmTitle
                                    objectName: "confirmTitle"
                                    Layout.fillWidth: true
                                    text: card.modelData.confirmTitle
                                    typeStyle: "callout"
                                    weight: Font.DemiBold
                                    color: P.text
                                    horizontalAlignment: Text.AlignLeft
                                    wrapMode: Text.Wrap
                                    activeFocusOnTab: true
                                    Accessible.role: Accessible.Heading
                                    Accessible.name: text
                                    // The screen reader moves to the confirmation as it opens.
                                    onVisibleChanged: if (visible) forceActiveFocus()
                                }
                                VxText {
                                    Layout.fillWidth: true
                                    text: screen.confirmBody
                                    typeStyle: "footnote"
                                    weight: Font.Normal
                                    color: P.textSecondary
                                    horizontalAlignment: Text.AlignLeft
                                    wrapMode: Text.Wrap
                                }

                                Item {
                                    id: buttons
                                    readonly property bool fits: cancel.implicitWidth + 8
                                                                 + remove.implicitWidth <= width

                                    Layout.fillWidth: true
                                    Layout.topMargin: 12
                                    implicitHeight: grid.implicitHeight

                                    Grid {
                                        id: grid
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        columns: buttons.fits ? 2 : 1
                                        spacing: 8
                                        horizontalItemAlignment: Grid.AlignHCenter

                                        SettingsButton {
                                            id: cancel
                                            objectName: "cancel"
                                            kind: SettingsButtonStyle.Kind.outline
                                            text: L.t("common.cancel")
                                            onClicked: screen.cancel()
                                        }
                                        SettingsButton {
                                            id: remove
                                            objectName: "confirmRemove"
                                            kind: SettingsButtonStyle.Kind.danger
                                            text: L.t("common.remove")
                                            enabled: !screen.busy
                                            Accessible.name: card.modelData.removeA11y
                                            contentItem.opacity: screen.busy ? 0 : 1
                                            onClicked: screen.remove()

                                            Spinner {
                                                objectName: "removing"
                                                visible: screen.busy
                                                anchors.centerIn: parent
                                                size: 14
                                                color: P.textOnDanger
                                                running: visible
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Repeater {
                model: screen.freeSlots

                delegate: SettingsFreeSlotCard {
                    required property var modelData

                    objectName: "free." + modelData.slot
                    slotLabel: modelData.label
                    body: modelData.body
                }
            }
        }
    }

    SettingsChangeLimitCard {
        objectName: "changeLimit"
        visible: screen.loaded
        text: screen.changeLimitText
        blocked: screen.changeBlockedText
    }
}
