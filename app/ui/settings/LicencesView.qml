// The licences page: the open-source components this build ships, each with its licence
// and a link to its source, and below them the full licence texts as sections that open
// and close. The texts are read again each time the page comes into view; open sections
// stay open. The texts' card lays out left to right in every language.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t("about.licenses")
    readonly property alias screen: screen

    LicencesScreen {
        id: screen
    }

    Component.onCompleted: screen.appear()
    onVisibleChanged: if (visible) screen.appear()

    VxText {
        objectName: "intro"
        Layout.fillWidth: true
        text: L.t("about.licenses.intro")
        typeStyle: "callout"
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    SettingsCard {
        objectName: "components"

        Repeater {
            model: screen.components

            delegate: ColumnLayout {
                id: component

                required property var modelData
                required property int index

                objectName: "component." + index
                Layout.fillWidth: true
                spacing: 0

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    spacing: 4

                    VxText {
                        Layout.fillWidth: true
                        text: component.modelData.name
                        typeStyle: "headline"
                        color: P.text
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                    VxText {
                        Layout.fillWidth: true
                        text: component.modelData.licence
                        typeStyle: "footnote"
                        color: P.textSecondary
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                    // The source link: its label and the address under it.
                    T.AbstractButton {
                        id: link
                        objectName: "source"
                        Layout.fillWidth: true
                        padding: 0
                        implicitHeight: Math.max(44, linkText.implicitHeight)
                        text: L.t("about.licenses.source")
                        Accessible.role: Accessible.Link
                        Accessible.name: text
                        Accessible.description: component.modelData.url
                        onClicked: screen.openSource(component.index)

                        HoverHandler {
                            cursorShape: Qt.PointingHandCursor
                        }

                        contentItem: Item {
                            Column {
                                id: linkText
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                opacity: link.down ? 0.6 : 1

                                VxText {
                                    width: parent.width
                                    text: link.text
                                    typeStyle: "footnote"
                                    weight: Font.DemiBold
                                    color: P.accentText
                                    horizontalAlignment: Text.AlignLeft
                                    wrapMode: Text.Wrap
                                    Accessible.ignored: true
                                }
                                VxText {
                                    width: parent.width
                                    text: component.modelData.url
                                    typeStyle: "caption"
                                    mono: Look.signal
                                    color: P.accentText
                                    horizontalAlignment: Text.AlignLeft
                                    wrapMode: Text.WrapAnywhere
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }

                Separator {
                    visible: !component.modelData.last
                }
            }
        }
    }

    SettingsCard {
        objectName: "texts"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Repeater {
            model: screen.sections

            delegate: ColumnLayout {
                id: section

                required property var modelData
                required property int index
                readonly property bool open: screen.opened[index] === true

                objectName: "section." + index
                Layout.fillWidth: true
                spacing: 0

                SettingsPressButton {
                    id: header
                    objectName: "header"
                    text: section.modelData.name
                    Accessible.role: Accessible.Button
                    Accessible.name: section.modelData.name
                    Accessible.selected: section.open
                    onClicked: screen.toggle(section.index)

                    contentItem: Item {
                        implicitHeight: Math.max(44, name.implicitHeight + 16)

                        VxText {
                            id: name
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.right: chevron.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: section.modelData.name
                            typeStyle: "footnote"
                            weight: Font.Medium
                            mono: Look.signal
                            color: P.text
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            Accessible.ignored: true
                        }
                        Symbol {
                            id: chevron
                            objectName: "chevron"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            size: 12
                            symbol: "chevron.down"
                            color: P.textTertiary
                            rotation: section.open ? 180 : 0
                        }
                    }
                }

                Loader {
                    objectName: "text"
                    active: section.open
                    visible: active
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: active ? 12 : 0

                    sourceComponent: TextEdit {
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        text: section.modelData.text
                        color: P.textSecondary
                        selectionColor: P.accentSoft
                        selectedTextColor: P.text
                        font: (Typography.revision, Typography.font("caption", -1, false, true))
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Separator {
                    visible: !section.modelData.last
                }
            }
        }
    }

    component Separator: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        implicitHeight: 1
        color: P.border
    }
}
