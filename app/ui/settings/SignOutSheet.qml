// The sign-out confirmation, a modal sheet of 420 x 300 over the window that opens it: the
// option to remove this device from the plan too, then sign out or cancel. Each open() starts
// afresh with the option off. Signing out keeps the sheet busy until the sign-out has
// finished, then closes it; Cancel and Escape close it at once, and a sign-out under way
// still runs to its end.
//
//     SignOutSheet { id: signOutSheet }      // anywhere in the view that asks for it
//     onClicked: signOutSheet.open()
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

T.Popup {
    id: root

    // The presentation's state while the sheet is open; null otherwise.
    readonly property var flow: body.item ? body.item.flow : null

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 420
    height: 300
    padding: 0
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape

    readonly property real radius: Look.signal ? 8 : 14

    background: Rectangle {
        color: P.bg
        radius: root.radius
        border.color: P.border
    }
    // The window behind the sheet is dimmed and takes no clicks.
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, SystemTraits.dark || Look.signal ? 0.5 : 0.25)
    }

    contentItem: Localized {
        objectName: "signOutSheet"
        clip: true

        Loader {
            id: body
            anchors.fill: parent
            // Made anew for each presentation, so both flags start false.
            active: root.visible
            sourceComponent: sheet
        }
        // The edge over everything the sheet draws.
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.color: P.border
        }
    }

    Component {
        id: sheet

        Page {
            // Nothing of the page past the sheet's rounded corners.
            cornerRadius: root.radius
            flow: SignOutFlow {
                model: AppModel
                onDismissed: root.close()
            }
        }
    }

    // The sheet's page over its state (`flow`: alsoRemove, busy, flip(), signOut(), cancel()).
    component Page: SettingsScreen {
        id: page

        property QtObject flow

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 8

            VxText {
                objectName: "title"
                Layout.fillWidth: true
                text: L.t("settings.signOut.title")
                typeStyle: "title2"
                color: P.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            VxText {
                Layout.fillWidth: true
                text: L.t("settings.signOut.body")
                typeStyle: "callout"
                color: P.textSecondary
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }

        SettingsCard {
            dashed: false

            SettingsPressButton {
                id: option
                objectName: "alsoRemove"
                text: L.t("settings.signOut.alsoRemove")
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: page.flow.alsoRemove
                Accessible.selected: page.flow.alsoRemove
                onClicked: page.flow.flip()

                contentItem: Item {
                    implicitWidth: 16 + check.width + 12 + optionText.implicitWidth + 16
                    implicitHeight: Math.max(40, optionText.implicitHeight + 16)

                    Rectangle {
                        id: check
                        objectName: "check"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: Look.signal ? 3 : 6
                        color: page.flow.alsoRemove ? P.accent : "transparent"
                        border.color: page.flow.alsoRemove ? "transparent" : P.borderStrong
                        border.width: page.flow.alsoRemove ? 0 : 1.5
                        Accessible.ignored: true

                        Symbol {
                            anchors.centerIn: parent
                            visible: page.flow.alsoRemove
                            symbol: "checkmark"
                            size: 13
                            color: P.textOnAccent
                        }
                    }
                    VxText {
                        id: optionText
                        anchors.left: check.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: option.text
                        typeStyle: "footnote"
                        weight: Font.Medium
                        color: P.text
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            VxButton {
                objectName: "signOut"
                title: L.t("common.signOut")
                kind: Design.ButtonKind.destructive
                loading: page.flow.busy
                onClicked: page.flow.signOut()
            }
            VxButton {
                objectName: "cancel"
                title: L.t("common.cancel")
                kind: Design.ButtonKind.secondary
                onClicked: page.flow.cancel()
            }
        }
    }
}
