// The main window's menu bar: the application's commands (`commands`) in the application's
// language. Their shortcuts live here too and work from every window of
// the application, whether or not the main window is open. Built on the controls' templates
// with the application's own look: a style's controls would load the whole style at start.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Commands
import Tolvo.Design
import Tolvo.Ui

T.MenuBar {
    id: bar

    property AppCommands commands: null
    // The commands that need home: Find, Connect and Refresh.
    readonly property bool atHome: commands !== null && commands.atHome
    readonly property bool connectEnabled: commands !== null && commands.connectEnabled

    LayoutMirroring.enabled: L.rightToLeft
    LayoutMirroring.childrenInherit: true

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    contentItem: Row {
        spacing: bar.spacing

        Repeater {
            model: bar.contentModel
        }
    }

    delegate: T.MenuBarItem {
        id: entry

        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)

        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        contentItem: VxFontText {
            text: entry.text
            typeStyle: "callout"
            color: P.text
        }
        background: Rectangle {
            implicitHeight: 26
            radius: 4
            color: entry.highlighted ? P.surfaceAlt : "transparent"
        }
    }

    background: Rectangle {
        implicitHeight: 30
        color: P.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: P.border
        }
    }

    // Each menu makes its entries when it first opens (AppMenu.entries).
    AppMenu {
        title: L.t("app.name")
        entries: [
            Component {
                AppMenuItem {
                    text: L.t("settings.about")
                    onTriggered: bar.commands.about()
                }
            },
            Component { AppMenuSeparator {} },
            Component {
                AppMenuItem {
                    text: L.t("settings.title")
                    shortcutText: settingsKey.nativeText
                    onTriggered: bar.commands.settings()
                }
            },
            Component { AppMenuSeparator {} },
            Component {
                AppMenuItem {
                    text: L.t("mac.menu.quit")
                    shortcutText: quitKey.nativeText
                    onTriggered: bar.commands.quit()
                }
            }
        ]
    }
    AppMenu {
        title: L.t("mac.menu.edit")
        entries: [
            Component {
                AppMenuItem {
                    text: L.t("picker.search.placeholder")
                    shortcutText: findKey.nativeText
                    enabled: bar.atHome
                    onTriggered: bar.commands.find()
                }
            }
        ]
    }
    AppMenu {
        title: L.t("settings.section.connection")
        entries: [
            Component {
                AppMenuItem {
                    text: bar.commands ? bar.commands.connectTitle : ""
                    shortcutText: connectKey.nativeText
                    enabled: bar.connectEnabled
                    onTriggered: bar.commands.connectOrDisconnect()
                }
            },
            Component {
                AppMenuItem {
                    text: L.t("mac.menu.refresh")
                    shortcutText: refreshKey.nativeText
                    enabled: bar.atHome
                    onTriggered: bar.commands.refresh()
                }
            }
        ]
    }
    AppMenu {
        title: L.t("mac.menu.help")
        entries: [
            Component {
                AppMenuItem {
                    text: L.t("common.contactSupport")
                    onTriggered: bar.commands.contactSupport()
                }
            }
        ]
    }

    // Shortcuts of the whole application.
    Shortcut {
        id: settingsKey
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        enabled: bar.commands !== null
        onActivated: bar.commands.settings()
    }
    Shortcut {
        id: quitKey
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        enabled: bar.commands !== null
        onActivated: bar.commands.quit()
    }
    Shortcut {
        id: findKey
        sequence: "Ctrl+F"
        context: Qt.ApplicationShortcut
        enabled: bar.atHome
        onActivated: bar.commands.find()
    }
    Shortcut {
        id: connectKey
        sequence: "Ctrl+K"
        context: Qt.ApplicationShortcut
        enabled: bar.connectEnabled
        onActivated: bar.commands.connectOrDisconnect()
    }
    Shortcut {
        id: refreshKey
        sequence: "Ctrl+R"
        context: Qt.ApplicationShortcut
        enabled: bar.atHome
        onActivated: bar.commands.refresh()
    }
}
