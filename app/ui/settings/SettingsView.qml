// The settings list: the account header, then the connection, advanced, app, account and
// support sections, then the sign-out and delete-account buttons. Toggles take effect at
// once; links push their route onto the model's route stack; the sign-out button opens the
// sign-out sheet. While the model asks for the server-type screen, that screen stands over
// the list, and its back control withdraws the ask.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Item {
    id: root

    readonly property alias list: list
    readonly property alias signOutSheet: signOutSheet
    // The page's title, for the navigation that shows it.
    readonly property string title: L.t("settings.title")
    readonly property bool tiles: list.appTiles(SystemTraits.typeSize)

    implicitWidth: page.implicitWidth
    implicitHeight: page.implicitHeight

    SettingsList {
        id: list
        model: AppModel
    }

    // A row that pushes its route or runs its action, with a chevron at its end.
    component LinkRow: SettingsPressButton {
        id: linkRow

        property string rowId
        property string symbol
        property var value
        property bool valueNumeric: false
        property bool last: false
        // A row that cannot be opened, with a lock at its end.
        property bool locked: false

        objectName: "row." + rowId

        contentItem: SettingsRow {
            icon: linkRow.symbol
            title: linkRow.text
            subtitle: undefined
            value: linkRow.value
            valueNumeric: linkRow.valueNumeric
            color: P.text
            last: linkRow.last
            textHidden: false

            Chevron {
                visible: !linkRow.locked
            }
            Symbol {
                objectName: "lock"
                visible: linkRow.locked
                symbol: "lock.fill"
                size: 13
                color: P.textTertiary
            }
        }
    }

    component Section: ColumnLayout {
        id: section

        required property var modelData

        objectName: "section." + index
        Layout.fillWidth: true
        spacing: 8

        required property int index

        SettingsSectionTitle {
            text: section.modelData.title
        }

        SettingsCard {
            dashed: false

            Repeater {
                model: section.modelData.rows

                Loader {
                    id: cell

                    required property var modelData

                    Layout.fillWidth: true
                    sourceComponent: modelData.kind === "toggle" ? toggleRow : linkRow

                    Component {
                        id: toggleRow

                        SettingsRow {
                            objectName: "row." + cell.modelData.id
                            icon: cell.modelData.icon
                            title: cell.modelData.title
                            subtitle: cell.modelData.subtitle
                            value: undefined
                            valueNumeric: false
                            color: P.text
                            last: cell.modelData.last
                            // The switch carries the row's label and hint.
                            textHidden: true

                            MacSwitch {
                                objectName: "switch"
                                text: cell.modelData.title
                                checked: cell.modelData.on
                                Accessible.description: cell.modelData.hint
                                onToggled: {
                                    const on = checked
                                    // The model's value decides what shows.
                                    checked = Qt.binding(() => cell.modelData.on)
                                    list.toggle(cell.modelData.id, on)
                                }
                            }
                        }
                    }

                    Component {
                        id: linkRow

                        LinkRow {
                            rowId: cell.modelData.id
                            text: cell.modelData.title
                            symbol: cell.modelData.icon
                            value: cell.modelData.value
                            valueNumeric: cell.modelData.valueNumeric
                            last: cell.modelData.last
                            onClicked: list.activate(cell.modelData.id)
                        }
                    }
                }
            }
        }

        VxText {
            objectName: "footer"
            visible: section.modelData.footer !== undefined
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: visible ? section.modelData.footer : ""
            typeStyle: "footnote"
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }

    SettingsScreen {
        id: page
        objectName: "page"
        anchors.fill: parent
        visible: !list.serverTypeShown

        SettingsAccountHeader {
            objectName: "header"
            Layout.topMargin: 16
        }

        Repeater {
            model: list.sections.slice(0, 2)
            delegate: Section {}
        }

        // The app section: three tiles side by side, or rows at the larger type sizes.
        Loader {
            objectName: "appSection"
            Layout.fillWidth: true
            sourceComponent: root.tiles ? appTiles : appRows
        }

        Component {
            id: appTiles

            ColumnLayout {
                objectName: "appTiles"
                spacing: 8

                SettingsSectionTitle {
                    text: L.t("settings.section.app")
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Repeater {
                        model: [
                            { id: "language", icon: "globe",
                              title: "settings.language", value: list.languageValue, locked: false },
                            { id: "style", icon: "paintpalette",
                              title: "settings.style", value: list.styleValue, locked: false },
                            { id: "theme", icon: "circle.lefthalf.filled",
                              title: "settings.theme", value: list.themeValue,
                              locked: list.themeLocked }
                        ]

                        SettingsPressButton {
                            id: tileButton

                            required property var modelData

                            objectName: "tile." + modelData.id
                            Layout.fillHeight: true
                            // The three share the row equally, whatever their texts need:
                            // a width that followed the wrapped texts would feed back into
                            // the row.
                            implicitWidth: 1
                            radius: SettingsKit.appTile(Look.style).radius
                            // A locked tile is no link.
                            enabled: !modelData.locked
                            text: L.t(modelData.title)
                            onClicked: list.push(modelData.id)

                            contentItem: SettingsAppTile {
                                icon: tileButton.modelData.icon
                                title: tileButton.text
                                value: tileButton.modelData.value
                                locked: tileButton.modelData.locked
                            }
                        }
                    }
                }
            }
        }

        Component {
            id: appRows

            ColumnLayout {
                objectName: "appRows"
                spacing: 8

                SettingsSectionTitle {
                    text: L.t("settings.section.app")
                }

                SettingsCard {
                    dashed: false

                    LinkRow {
                        rowId: "language"
                        text: L.t("settings.language")
                        symbol: "globe"
                        value: list.languageValue
                        onClicked: list.push("language")
                    }
                    LinkRow {
                        rowId: "style"
                        text: L.t("settings.style")
                        symbol: "paintpalette"
                        value: list.styleValue
                        onClicked: list.push("style")
                    }
                    // Under the signal look the theme cannot be picked: a row with a lock.
                    LinkRow {
                        rowId: "theme"
                        enabled: !list.themeLocked
                        locked: list.themeLocked
                        text: L.t("settings.theme")
                        symbol: "circle.lefthalf.filled"
                        value: list.themeValue
                        last: true
                        onClicked: list.push("theme")
                    }
                }
            }
        }

        Repeater {
            model: list.sections.slice(2)
            delegate: Section {}
        }

        // Side by side when both fit, else one above the other.
        Item {
            id: buttons
            objectName: "signOutButtons"

            readonly property bool inRow: signOut.implicitWidth + 8 + deleteAccount.implicitWidth
                                          <= width
            readonly property real rowHeight: Math.max(signOut.implicitHeight,
                                                       deleteAccount.implicitHeight)

            Layout.fillWidth: true
            implicitHeight: inRow ? rowHeight
                                  : signOut.implicitHeight + 8 + deleteAccount.implicitHeight

            SettingsButton {
                id: signOut
                objectName: "signOut"
                anchors.left: parent.left
                anchors.top: parent.top
                width: buttons.inRow ? (buttons.width - 8) / 2 : buttons.width
                height: buttons.inRow ? buttons.rowHeight : implicitHeight
                text: L.t("common.signOut")
                kind: SettingsButtonStyle.Kind.outline
                compact: false
                onClicked: signOutSheet.open()
            }
            SettingsButton {
                id: deleteAccount
                objectName: "deleteAccount"
                anchors.right: parent.right
                anchors.top: buttons.inRow ? parent.top : signOut.bottom
                anchors.topMargin: buttons.inRow ? 0 : 8
                width: buttons.inRow ? (buttons.width - 8) / 2 : buttons.width
                height: buttons.inRow ? buttons.rowHeight : implicitHeight
                text: L.t("settings.deleteAccount")
                kind: SettingsButtonStyle.Kind.dangerOutline
                compact: false
                onClicked: list.push("deleteAccount")
            }
        }
    }

    Loader {
        objectName: "serverType"
        anchors.fill: parent
        active: list.serverTypeShown
        sourceComponent: Item {
            SettingsPressButton {
                id: back
                objectName: "back"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 8
                width: implicitWidth
                height: 28
                radius: Look.signal ? 3 : 6
                text: L.t("common.back")
                onClicked: list.back()

                contentItem: Row {
                    leftPadding: 6
                    rightPadding: 8
                    spacing: 4

                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.backward"
                        size: 14
                        color: P.text
                    }
                    VxText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: back.text
                        typeStyle: "callout"
                        color: P.text
                        Accessible.ignored: true
                    }
                }
            }
            ServerTypeView {
                anchors.top: back.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }
    }

    SignOutSheet {
        id: signOutSheet
    }
}
