// The privacy terms: what the VPN does, what the service collects and what it does not,
// the shield, sharing and the full policy, with the choice to accept or to decide later;
// without that choice, as the settings' disclosure.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Item {
    id: root

    // The disclosure form: no actions, no hint.
    required property bool readOnly
    // The window's title while the screen is shown.
    readonly property string title: L.t(screen.windowTitleKey)
    readonly property alias screen: screen

    implicitWidth: 600
    implicitHeight: page.implicitHeight + bar.height

    PrivacyScreen {
        id: screen
        model: AppModel
        readOnly: root.readOnly
    }

    OnboardingScreen {
        id: page
        objectName: "page"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        spacing: 24
        pane: root.readOnly

        VxText {
            objectName: "title"
            width: parent.width
            text: L.t(screen.titleKey)
            typeStyle: "title2"
            color: P.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }

        Banner {
            objectName: "hint"
            width: parent.width
            visible: screen.showsHint
            opacity: visible ? 1 : 0
            kind: Design.BannerKind.neutral
            text: L.t("privacy.notNowHint")

            Behavior on opacity {
                enabled: !SystemTraits.reduceMotion
                NumberAnimation {
                    duration: Tokens.vxBase.duration
                    easing: Tokens.vxBase.easing
                }
            }
        }

        Rectangle {
            objectName: "vpnCard"
            width: parent.width
            height: Math.max(2 + logo.height, vpnText.implicitHeight) + 32
            radius: Look.signal ? 8 : 20
            color: P.accentSoft
            border.width: 1
            border.color: Look.signal ? P.accentLine : "transparent"

            // The mark keeps its own direction; its place follows the reading direction.
            Item {
                id: logo
                anchors.left: parent.left
                anchors.leftMargin: 16
                y: 16 + 2
                width: 24
                height: 27

                LogoMark {
                    anchors.fill: parent
                    pressed: true
                    color: P.accentText
                }
            }

            Column {
                id: vpnText
                anchors.left: logo.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 16
                spacing: 8

                VxText {
                    width: parent.width
                    text: L.t("privacy.vpn.title")
                    typeStyle: "headline"
                    color: P.text
                    wrapMode: Text.Wrap
                }
                VxText {
                    width: parent.width
                    text: L.t("privacy.vpn.body")
                    typeStyle: "footnote"
                    color: P.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }

        Repeater {
            model: screen.sections

            Column {
                id: section
                required property var modelData
                objectName: "section"
                width: parent ? parent.width : 0
                spacing: 8

                VxText {
                    width: parent.width
                    text: L.t(section.modelData.titleKey)
                    typeStyle: Look.signal ? "footnote" : "headline"
                    weight: Look.signal ? Font.Medium : -1
                    numeric: Look.signal
                    color: Look.signal ? P.textSecondary : P.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }

                Rectangle {
                    objectName: "card"
                    width: parent.width
                    height: rows.implicitHeight
                    radius: Look.signal ? 8 : 20
                    color: P.surface
                    border.width: 1
                    border.color: P.border

                    Column {
                        id: rows
                        width: parent.width

                        Repeater {
                            model: section.modelData.rows

                            Column {
                                id: row
                                required property var modelData
                                required property int index
                                width: parent ? parent.width : 0

                                Item {
                                    width: parent.width
                                    height: 1
                                    visible: row.index > 0

                                    Rectangle {
                                        objectName: "divider"
                                        anchors.left: parent.left
                                        anchors.leftMargin: 60
                                        anchors.right: parent.right
                                        height: 1
                                        color: P.border
                                    }
                                }

                                Item {
                                    width: parent.width
                                    height: Math.max(tile.height, 5 + rowText.implicitHeight) + 24

                                    Rectangle {
                                        id: tile
                                        anchors.left: parent.left
                                        anchors.leftMargin: 16
                                        y: 12
                                        width: 32
                                        height: 32
                                        radius: Look.signal ? 6 : 10
                                        color: P.surfaceAlt
                                        Accessible.ignored: true

                                        Symbol {
                                            anchors.centerIn: parent
                                            size: 15
                                            symbol: row.modelData.icon
                                            color: P.textSecondary
                                        }
                                    }

                                    VxText {
                                        id: rowText
                                        anchors.left: tile.right
                                        anchors.leftMargin: 12
                                        anchors.right: parent.right
                                        anchors.rightMargin: 16
                                        y: 12 + 5
                                        text: L.t(row.modelData.key)
                                        typeStyle: "footnote"
                                        color: P.text
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        VxText {
            width: parent.width
            text: L.t("privacy.share.body")
            typeStyle: "footnote"
            color: P.textSecondary
            wrapMode: Text.Wrap
        }

        Item {
            width: parent.width
            height: policyLink.implicitHeight

            OnboardingTextButton {
                id: policyLink
                objectName: "policyLink"
                anchors.left: parent.left
                accessibleName: policyLabel.text
                onClicked: screen.openPolicy()

                VxText {
                    id: policyLabel
                    text: L.t("privacy.readPolicy")
                    typeStyle: "callout"
                    weight: Font.DemiBold
                    color: P.accentText
                }
            }
        }
    }

    Rectangle {
        id: bar
        objectName: "actionBar"
        visible: screen.showsActions
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? actions.implicitHeight + 24 : 0
        color: P.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: P.border
        }

        Row {
            id: actions
            anchors.centerIn: parent
            spacing: 12

            VxButton {
                objectName: "notNow"
                title: L.t("privacy.notNow")
                kind: Design.ButtonKind.secondary
                onClicked: screen.notNow()
            }
            VxButton {
                objectName: "accept"
                title: L.t("privacy.accept")
                kind: Design.ButtonKind.primary
                onClicked: screen.accept()
            }
        }
    }
}
