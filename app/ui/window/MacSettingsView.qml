// The settings window's content: the pane list, a 1-point rule, and the detail column with
// its header (back button and title) over the current pane, the server-type screen or a
// page. It follows the model's route stack and server-type request (`MacSettings`); the
// model's toast shows here only while this window is key. A change of language or look
// builds the content anew and keeps the chosen pane and page.
import QtQuick
import QtQuick.Controls.Basic as C
import Tolvo.App
import Tolvo.Design
import Tolvo.Frame
import Tolvo.Model
import Tolvo.Ui

Item {
    id: root

    readonly property alias settings: settings

    implicitWidth: 760
    implicitHeight: 580

    MacSettings {
        id: settings
        objectName: "settings"
        model: AppModel
        key: root.Window.active
        // The main window must come forward (a sheet, an alert, a deleted account).
        onOpenMain: Commands.openMain()
    }

    Component.onCompleted: settings.appeared()

    Connections {
        target: root.Window.window
        function onClosing() { settings.closed() }
    }

    Loader {
        id: identity
        objectName: "identity"
        anchors.fill: parent
        focus: true
        sourceComponent: body

        property string current: settings.identity
        onCurrentChanged: {
            active = false
            active = true
        }
    }

    Component {
        id: body

        Localized {
            AppToast {
                objectName: "toast"
                anchors.fill: parent
                live: settings.key

                Rectangle {
                    id: paneList
                    objectName: "paneList"
                    anchors.left: parent.left
                    width: 200
                    height: parent.height
                    color: P.surface
                    focus: true
                    Accessible.role: Accessible.List
                    Accessible.name: L.t("settings.title")
                    Keys.onUpPressed: settings.moveUp()
                    Keys.onDownPressed: settings.moveDown()

                    Flickable {
                        id: scroll
                        anchors.fill: parent
                        topMargin: 44
                        bottomMargin: 10
                        contentWidth: width
                        contentHeight: rows.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        Column {
                            id: rows
                            x: 10
                            width: scroll.width - 20
                            spacing: 1

                            Repeater {
                                model: settings.panes

                                SidebarRowStyle {
                                    id: paneRow

                                    required property var modelData
                                    readonly property bool current: modelData.pane === settings.pane

                                    objectName: "pane-" + modelData.pane
                                    width: rows.width
                                    selected: current
                                    onClicked: settings.choose(modelData.pane)
                                    Accessible.role: Accessible.ListItem
                                    Accessible.name: L.t(modelData.titleKey)
                                    Accessible.selected: current

                                    contentItem: Item {
                                        implicitWidth: 8 + 18 + 8 + title.implicitWidth + 8
                                        implicitHeight: Math.max(28, title.height + 8)

                                        Symbol {
                                            id: icon
                                            objectName: "icon"
                                            anchors.left: parent.left
                                            anchors.leftMargin: 8
                                            width: 18
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 15
                                            symbol: paneRow.modelData.icon
                                            color: paneRow.current ? P.accentText : P.textSecondary
                                        }

                                        // One line that shrinks to 85 percent before it is cut.
                                        VxText {
                                            id: title
                                            objectName: "title"

                                            readonly property real room: parent.width - 8 - 18 - 8 - 8
                                            readonly property real fit: Math.max(
                                                0.85, Math.min(1, room / Math.max(1, implicitWidth)))

                                            anchors.left: icon.right
                                            anchors.leftMargin: 8
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: room / fit
                                            scale: fit
                                            transformOrigin: L.rightToLeft ? Item.Right : Item.Left
                                            text: L.t(paneRow.modelData.titleKey)
                                            typeStyle: "footnote"
                                            weight: paneRow.current ? Font.DemiBold : Font.Medium
                                            color: paneRow.current ? P.accentText : P.text
                                            horizontalAlignment: Text.AlignLeft
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            Accessible.ignored: true
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    id: rule
                    objectName: "rule"
                    anchors.left: paneList.right
                    width: 1
                    height: parent.height
                    color: P.border
                }

                Rectangle {
                    id: detail
                    objectName: "detail"
                    anchors.left: rule.right
                    anchors.right: parent.right
                    height: parent.height
                    color: P.bg

                    Item {
                        id: header
                        objectName: "header"
                        width: parent.width
                        height: 52

                        Item {
                            id: back
                            objectName: "back"
                            visible: settings.back
                            anchors.left: parent.left
                            anchors.leftMargin: 24
                            width: 28
                            height: 28
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.role: Accessible.Button
                            Accessible.name: L.t("common.back")
                            Accessible.onPressAction: settings.goBack()
                            C.ToolTip.visible: backHover.over
                            C.ToolTip.text: L.t("common.back")
                            C.ToolTip.delay: 600

                            MacHover {
                                id: backHover
                                anchors.fill: parent
                            }

                            Rectangle {
                                anchors.fill: parent
                                radius: Look.signal ? 3 : 6
                                color: backHover.tint
                            }

                            Symbol {
                                anchors.centerIn: parent
                                size: 14
                                symbol: "chevron.backward"
                                color: P.text
                            }

                            MouseArea {
                                anchors.fill: parent
                                onClicked: settings.goBack()
                            }

                            Shortcut {
                                sequence: "Ctrl+["
                                enabled: settings.back
                                onActivated: settings.goBack()
                            }
                        }

                        VxText {
                            objectName: "title"
                            anchors.left: back.visible ? back.right : parent.left
                            anchors.leftMargin: back.visible ? 8 : 24
                            anchors.right: parent.right
                            anchors.rightMargin: 24
                            anchors.verticalCenter: parent.verticalCenter
                            text: L.t(settings.titleKey)
                            typeStyle: "headline"
                            weight: Font.DemiBold
                            color: P.text
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.role: Accessible.Heading
                        }
                    }

                    Item {
                        id: stack
                        objectName: "stack"
                        anchors.top: header.bottom
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom

                        // The root: the server-type screen or the pane, made anew for each pane.
                        Loader {
                            id: stackRoot
                            objectName: "stackRoot"
                            anchors.fill: parent
                            visible: settings.page === ""
                            sourceComponent: settings.serverType ? serverTypeRoot : paneRoot

                            property string current: settings.pane
                            onCurrentChanged: {
                                active = false
                                active = true
                            }
                        }

                        Loader {
                            objectName: "page"
                            anchors.fill: parent
                            active: settings.page !== ""
                            sourceComponent: {
                                switch (settings.page) {
                                case "licences": return licences
                                case "disclosure": return disclosure
                                case "deleteAccount": return deleteAccount
                                case "deviceCode": return deviceCode
                                case "password": return password
                                case "shieldReport": return shieldReport
                                }
                                return null
                            }
                        }
                    }
                }
            }
        }
    }

    Component { id: serverTypeRoot; ServerTypeView {} }
    Component { id: paneRoot; MacPaneView { pane: settings.pane } }
    Component { id: licences; LicencesView {} }
    Component { id: disclosure; PrivacyView { readOnly: true } }
    Component { id: deleteAccount; DeleteAccountView {} }
    Component { id: deviceCode; DeviceCodeView {} }
    Component { id: password; PasswordView { onDismissed: settings.goBack() } }
    Component { id: shieldReport; ShieldReportView {} }
}
