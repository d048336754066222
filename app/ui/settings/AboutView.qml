// The About page: the application's icon, name and version, then one card of ways out of
// the application: the support mail, the service's privacy policy and terms, the privacy
// disclosure the user accepted, and the licences page. It keeps nothing of its own.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t("about.title")
    readonly property alias screen: screen

    AboutScreen {
        id: screen
        model: AppModel
    }

    // Icon, name and version, read as one element.
    ColumnLayout {
        id: header
        objectName: "header"
        Layout.fillWidth: true
        Layout.topMargin: 16
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: name.text + "\n" + version.text

        AppIdentityIcon {
            objectName: "icon"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            size: 72
        }
        VxText {
            id: name
            objectName: "name"
            Layout.fillWidth: true
            text: L.t("app.name")
            typeStyle: "title2"
            color: P.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        VxText {
            id: version
            objectName: "version"
            Layout.fillWidth: true
            text: screen.versionLine
            typeStyle: "callout"
            numeric: true
            color: P.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }

    SettingsCard {
        objectName: "rows"

        Repeater {
            model: screen.rows

            delegate: SettingsPressButton {
                id: button

                required property var modelData

                objectName: "row." + modelData.action
                text: modelData.title
                Accessible.role: modelData.leaves ? Accessible.Link : Accessible.Button
                Accessible.description: modelData.subtitle ?? ""
                onClicked: screen.activate(modelData.action)

                contentItem: SettingsRow {
                    icon: button.modelData.icon
                    title: button.modelData.title
                    subtitle: button.modelData.subtitle ?? undefined
                    value: undefined
                    color: P.text
                    last: button.modelData.last
                    textHidden: true

                    MacExternalIcon {
                        visible: button.modelData.leaves
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Chevron {
                        visible: !button.modelData.leaves
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
