// The shield: the blocking categories the service applies, with switches for those not
// locked, the items always blocked, and the way to report a site blocked wrongly. It asks
// the service again each time it comes into view.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t("shield.title")
    readonly property alias screen: screen
    // Asks the service each time the screen comes into view; off only to hold a state
    // for a picture.
    property bool loads: true

    ShieldScreen {
        id: screen
        model: AppModel
    }

    Component.onCompleted: if (loads) screen.appear()
    onVisibleChanged: if (visible && loads) screen.appear()

    VxText {
        objectName: "header"
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        text: L.t("shield.header")
        typeStyle: "footnote"
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    Banner {
        objectName: "offline"
        visible: screen.offline
        Layout.fillWidth: true
        kind: Design.BannerKind.warning
        text: L.t("shield.offline")
    }

    Item {
        objectName: "spinner"
        visible: screen.showsSpinner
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
        objectName: "failed"
        visible: screen.showsFailure
        Layout.fillWidth: true
        Layout.topMargin: 16
        spacing: 12

        VxText {
            Layout.fillWidth: true
            text: L.t("error.generic")
            typeStyle: "footnote"
            color: P.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        SettingsButton {
            objectName: "tryAgain"
            Layout.alignment: Qt.AlignHCenter
            compact: true
            kind: SettingsButtonStyle.Kind.secondary
            text: L.t("common.tryAgain")
            onClicked: screen.appear()
        }
    }

    ColumnLayout {
        objectName: "categories"
        visible: screen.showsRecord
        Layout.fillWidth: true
        spacing: 8

        SettingsCard {
            Repeater {
                model: screen.categories

                delegate: SettingsRow {
                    id: row

                    required property var modelData

                    objectName: "category." + modelData.id
                    icon: modelData.icon
                    title: modelData.title
                    subtitle: modelData.subtitle !== "" ? modelData.subtitle : undefined
                    value: undefined
                    color: P.text
                    last: modelData.last
                    textHidden: true

                    Spinner {
                        objectName: "pending"
                        visible: row.modelData.pending
                        anchors.verticalCenter: parent.verticalCenter
                        size: 14
                        color: P.textSecondary
                        running: visible
                    }
                    Symbol {
                        objectName: "lock"
                        visible: row.modelData.locked
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "lock.fill"
                        size: 13
                        color: P.textTertiary
                        Accessible.ignored: true
                    }
                    MacSwitch {
                        objectName: "toggle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.title
                        // A locked category says so; flipping it is not offered.
                        Accessible.description: row.modelData.locked ? row.modelData.a11yValue
                                                                     : row.modelData.hint
                        checked: row.modelData.on
                        enabled: row.modelData.enabled
                        // The switch shows the model's answer, never the flip itself.
                        onToggled: {
                            const wanted = checked
                            checked = Qt.binding(() => row.modelData.on)
                            screen.flip(row.modelData.id, wanted)
                        }
                    }
                }
            }
        }

        Note {
            text: L.t("shield.ownDns")
        }
    }

    ColumnLayout {
        objectName: "blocked"
        visible: screen.showsRecord
        Layout.fillWidth: true
        spacing: 8

        SettingsSectionTitle {
            text: L.t("shield.blocked.title")
        }

        SettingsCard {
            visible: screen.blocked.length > 0

            Repeater {
                model: screen.blocked

                delegate: SettingsRow {
                    id: item

                    required property var modelData

                    objectName: "blocked." + modelData.id
                    icon: modelData.icon
                    title: modelData.title
                    subtitle: modelData.subtitle
                    value: undefined
                    color: P.text
                    last: modelData.last
                    textHidden: false
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.title + "\n" + modelData.subtitle
                    Accessible.description: L.t("shield.lock.a11y")

                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "lock.fill"
                        size: 13
                        color: P.textTertiary
                        Accessible.ignored: true
                    }
                }
            }
        }

        Note {
            text: L.t("shield.otherSites")
        }
    }

    SettingsCard {
        objectName: "report"
        visible: screen.showsRecord

        SettingsPressButton {
            id: reportLink
            objectName: "reportLink"
            text: L.t("shield.report.link")
            onClicked: screen.openReport()

            contentItem: SettingsRow {
                icon: "questionmark.bubble"
                title: reportLink.text
                subtitle: undefined
                value: undefined
                color: P.text
                last: true
                textHidden: false

                Chevron {
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    component Note: VxText {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        typeStyle: "caption"
        weight: Font.Normal
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }
}
