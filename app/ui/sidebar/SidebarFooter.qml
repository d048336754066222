// The strip under the location list: the server-type row (accounts offered the automatic
// server type) or the stealth switch, the allowance or its warning, and the settings entry.
// The footer keeps nothing of its own: every value is the footer state's, read from the model.
import QtQuick
import QtQuick.Controls.Basic as C
import Tolvo.App
import Tolvo.Design
import Tolvo.Model
import Tolvo.Sidebar
import Tolvo.Ui

Item {
    id: root

    readonly property alias footer: footerState

    implicitWidth: 240
    implicitHeight: column.implicitHeight + 8

    SidebarFooterState {
        id: footerState
        model: AppModel
        // The server-type row after it asked for the server-type choice.
        onOpenSettingsRequested: Commands.openSettings()
    }

    Column {
        id: column
        width: parent.width

        Rectangle {
            width: parent.width
            height: 1
            color: P.border
            Accessible.ignored: true
        }

        Item {
            id: block
            objectName: "stealthBlock"
            width: parent.width
            implicitHeight: 12 + top.height + (line.visible ? 4 + line.implicitHeight : 0) + 8
            C.ToolTip.visible: blockHover.hovered
            C.ToolTip.text: footerState.stealthBody
            C.ToolTip.delay: 600

            HoverHandler {
                id: blockHover
            }

            Item {
                id: top
                x: 16
                y: 12
                width: parent.width - 32
                height: Math.max(20, serverType.implicitHeight, stealthTitle.implicitHeight)

                Item {
                    id: icon
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 13

                    Symbol {
                        anchors.centerIn: parent
                        size: 13
                        symbol: "eye.slash"
                        color: P.textSecondary
                    }
                }

                // With the automatic server type: the choice named, opening the settings.
                Item {
                    id: serverType
                    objectName: "serverTypeRow"
                    visible: footerState.autoOn
                    anchors.left: icon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: Math.max(typeTitle.implicitHeight, typeValue.implicitHeight)
                    height: implicitHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: typeTitle.text + ", " + typeValue.text
                    Accessible.onPressAction: footerState.openServerType()

                    VxText {
                        id: typeTitle
                        anchors.left: parent.left
                        anchors.right: typeValue.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: L.t("serverType.title")
                        typeStyle: "footnote"
                        weight: Font.Medium
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }

                    VxText {
                        id: typeValue
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: footerState.serverTypeText
                        typeStyle: "footnote"
                        color: P.textSecondary
                        maximumLineCount: 1
                    }

                    TapHandler {
                        onTapped: footerState.openServerType()
                    }
                }

                // Otherwise: the stealth switch.
                VxText {
                    id: stealthTitle
                    visible: !footerState.autoOn
                    anchors.left: icon.right
                    anchors.leftMargin: 10
                    anchors.right: toggle.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: L.t("settings.stealth")
                    typeStyle: "footnote"
                    weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                    Accessible.ignored: true
                }

                MacSwitch {
                    id: toggle
                    objectName: "stealthSwitch"
                    visible: !footerState.autoOn
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: L.t("settings.stealth")
                    checked: footerState.stealthOn
                    Accessible.description: footerState.stealthBody
                    onToggled: {
                        const on = checked
                        // The model's value decides what shows.
                        checked = Qt.binding(() => footerState.stealthOn)
                        footerState.flip(on)
                    }
                }
            }

            VxText {
                id: line
                objectName: "stealthLine"
                visible: footerState.lineShown
                x: 16 + 28
                y: top.y + top.height + 4
                width: parent.width - 16 - 28 - 16
                text: footerState.lineText
                typeStyle: "caption"
                weight: Font.Normal
                color: footerState.lineWarning ? P.warningText : P.textSecondary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }

        // The settings entry.
        SidebarRowStyle {
            id: settingsButton
            objectName: "settingsButton"
            x: 8
            width: parent.width - 16
            height: 32
            text: L.t("settings.title")
            Accessible.name: text
            onClicked: Commands.openSettings()

            contentItem: Item {
                Item {
                    id: gear
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 13

                    Symbol {
                        anchors.centerIn: parent
                        size: 13
                        symbol: "gearshape"
                        color: P.textSecondary
                    }
                }

                VxText {
                    anchors.left: gear.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: settingsButton.text
                    typeStyle: "footnote"
                    weight: Font.Medium
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    Accessible.ignored: true
                }
            }
        }
    }
}
