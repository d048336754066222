// The menu-bar panel: 300 points wide and as tall as its content, a remote control of the
// model through `controller` (a PanelController). The update gate while an update is
// required, the start view before home, the home view at home; the menu rows below.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Panel
import Tolvo.Ui

Localized {
    id: root

    property QtObject controller: null
    readonly property int content: controller ? controller.content
                                              : PanelController.Content.start

    width: 300
    implicitWidth: 300
    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: P.bg
    }

    AppToast {
        anchors.fill: parent

        Column {
            id: column
            width: parent.width

            Loader {
                width: parent.width
                sourceComponent: root.content === PanelController.Content.home ? home
                               : root.content === PanelController.Content.start ? start
                               : gate
            }
            PanelDivider {
                width: parent.width
            }
            Column {
                x: 5
                width: parent.width - 10
                topPadding: 5
                bottomPadding: 5

                PanelRow {
                    width: parent.width
                    title: L.t("mac.menu.open")
                    onActivated: root.controller.openMain()
                }
                PanelRow {
                    width: parent.width
                    title: L.t("settings.title")
                    keys: settingsKeys.nativeText
                    onActivated: root.controller.settingsRow()
                }
                PanelRow {
                    width: parent.width
                    title: L.t("mac.menu.quit")
                    keys: quitKeys.nativeText
                    onActivated: root.controller.quit()
                }
            }
        }
    }

    // Only their texts: the shortcuts belong to the menu bar.
    Shortcut {
        id: settingsKeys
        sequence: "Ctrl+,"
        enabled: false
    }
    Shortcut {
        id: quitKeys
        sequence: "Ctrl+Q"
        enabled: false
    }

    Component {
        id: gate

        UpdateRequiredView {
            height: 520
            osTooOld: root.content === PanelController.Content.osTooOld
        }
    }

    Component {
        id: start

        Column {
            padding: 20
            topPadding: 28
            spacing: 16

            LogoMark {
                anchors.horizontalCenter: parent.horizontalCenter
                height: 40
                width: 40 * 60 / 68
                color: P.textTertiary
            }
            VxText {
                width: 300 - 40
                visible: text !== ""
                text: root.controller ? root.controller.startTitle : ""
                typeStyle: "callout"
                color: P.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            PanelButton {
                anchors.horizontalCenter: parent.horizontalCenter
                primary: true
                text: root.controller ? root.controller.startButton : ""
                onClicked: root.controller.openMain()
            }
        }
    }

    Component {
        id: home

        Column {
            PanelStatus {
                objectName: "status"
                width: parent.width
                state: root.controller.status
                onToggle: root.controller.toggle()
            }
            Item {
                width: parent.width
                height: notice.visible ? notice.height + 12 : 0

                HelperNotice {
                    id: notice
                    x: 12
                    width: parent.width - 24
                    conn: AppModel.conn.kind
                }
            }
            // The home state's problem, else the server-type notice; no room for none.
            Item {
                width: parent.width
                height: problem.visible ? problem.height + 12 : 0

                PanelProblem {
                    id: problem
                    objectName: "problem"
                    x: 12
                    width: parent.width - 24
                    visible: root.controller.problem.present
                    notice: root.controller.problem
                    onAction: (which) => root.controller.runProblem(which)
                }
            }
            PanelDivider {
                width: parent.width
            }
            PanelLocations {
                width: parent.width
                controller: root.controller
            }
            PanelDivider {
                width: parent.width
            }
            Item {
                width: parent.width
                implicitHeight: (serverType.visible ? serverType.implicitHeight
                                                    : stealth.implicitHeight) + 20

                // Accounts with the automatic server type: the row to the choice.
                Item {
                    id: serverType
                    visible: root.controller !== null && root.controller.autoOn
                    x: 16
                    y: 10
                    width: parent.width - 32
                    implicitHeight: typeColumn.implicitHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: L.t("serverType.title")
                    Accessible.onPressAction: root.controller.serverTypeRow()

                    Column {
                        id: typeColumn
                        width: parent.width
                        spacing: 1

                        Item {
                            width: parent.width
                            height: Math.max(typeTitle.implicitHeight, typeValue.implicitHeight)

                            VxText {
                                id: typeTitle
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: L.t("serverType.title")
                                typeStyle: "footnote"
                                weight: Font.Medium
                                color: P.text
                            }
                            VxText {
                                id: typeValue
                                anchors.right: chevron.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.controller ? root.controller.serverTypeValue : ""
                                typeStyle: "footnote"
                                color: P.textSecondary
                            }
                            Chevron {
                                id: chevron
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        VxText {
                            width: parent.width
                            visible: text !== ""
                            text: root.controller ? root.controller.meterLine : ""
                            typeStyle: "caption"
                            wrapMode: Text.Wrap
                            color: root.controller && root.controller.meterWarning
                                   ? P.warningText : P.textSecondary
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.controller.serverTypeRow()
                    }
                }

                // Accounts without it: the stealth switch.
                Item {
                    id: stealth
                    visible: !serverType.visible
                    x: 16
                    y: 10
                    width: parent.width - 32
                    implicitHeight: Math.max(stealthColumn.implicitHeight, toggle.implicitHeight)

                    Column {
                        id: stealthColumn
                        anchors.left: parent.left
                        anchors.right: toggle.left
                        anchors.rightMargin: 8
                        spacing: 1

                        VxText {
                            width: parent.width
                            text: L.t("settings.stealth")
                            typeStyle: "footnote"
                            weight: Font.Medium
                            color: P.text
                        }
                        VxText {
                            width: parent.width
                            visible: text !== ""
                            text: root.controller ? root.controller.meterLine : ""
                            typeStyle: "caption"
                            wrapMode: Text.Wrap
                            color: root.controller && root.controller.meterWarning
                                   ? P.warningText : P.textSecondary
                        }
                    }
                    MacSwitch {
                        id: toggle
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: L.t("settings.stealth")
                        checked: root.controller !== null && root.controller.stealthOn
                        onToggled: {
                            const on = checked
                            // The model's value decides what shows.
                            checked = Qt.binding(() => root.controller !== null
                                                       && root.controller.stealthOn)
                            root.controller.setStealth(on)
                        }
                    }
                }
            }
            PanelDivider {
                width: parent.width
            }
            Item {
                width: parent.width
                implicitHeight: plan.implicitHeight + (plan.implicitHeight > 0 ? 20 : 0)

                Column {
                    id: plan
                    readonly property int block: root.controller ? root.controller.planBlock
                                                                 : PanelController.PlanBlock.none
                    x: 16
                    y: 10
                    width: parent.width - 32
                    spacing: 2

                    // The plan line.
                    Column {
                        width: parent.width
                        visible: plan.block === PanelController.PlanBlock.line
                        spacing: 2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: root.controller ? root.controller.planA11y : ""

                        VxText {
                            width: parent.width
                            text: root.controller ? root.controller.planLead : ""
                            typeStyle: "footnote"
                            weight: Font.Medium
                            color: P.text
                            Accessible.ignored: true
                        }
                        PlanSegments {
                            width: parent.width
                            segments: root.controller ? root.controller.planSegments : []
                            typeStyle: "caption"
                            color: P.textSecondary
                            Accessible.ignored: true
                        }
                    }
                    VxText {
                        width: parent.width
                        visible: plan.block === PanelController.PlanBlock.loading
                        text: L.t("common.loading")
                        typeStyle: "footnote"
                        color: P.textSecondary
                    }
                    VxText {
                        visible: plan.block === PanelController.PlanBlock.failedLink
                        text: L.t("home.chip.failed")
                        typeStyle: "footnote"
                        weight: Font.Medium
                        color: P.accentText
                        Accessible.role: Accessible.Link
                        Accessible.name: text
                        Accessible.onPressAction: root.controller.retryPlan()

                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.controller.retryPlan()
                        }
                    }
                    VxText {
                        width: parent.width
                        visible: plan.block === PanelController.PlanBlock.onHold
                                 || plan.block === PanelController.PlanBlock.ended
                        text: plan.block === PanelController.PlanBlock.ended
                              ? L.t("home.plan.ended") : L.t("error.PLAN_EXPIRED.onHold")
                        typeStyle: "footnote"
                        weight: Font.Medium
                        wrapMode: Text.Wrap
                        color: P.dangerText
                    }
                }
            }
        }
    }
}
