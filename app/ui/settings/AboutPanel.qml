// The About dialog's content: the application's icon, name, and version with its build
// (`versionText`).
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Localized {
    id: root

    property string versionText: ""

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 48

    Rectangle {
        anchors.fill: parent
        color: P.bg
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8

        AppIdentityIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 72
        }
        Item {
            width: 1
            height: 8
        }
        VxText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L.t("app.name")
            typeStyle: "title2"
            color: P.text
        }
        VxText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.versionText
            typeStyle: "callout"
            color: P.textSecondary
        }
    }
}
