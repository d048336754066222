// The device-code screen of the settings window: a code to sign in on another device,
// asked for with the button and shown for ten minutes.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t("settings.deviceCode")
    readonly property alias flow: flow

    DeviceCodeFlow {
        id: flow
        model: AppModel
        ticking: root.visible && flow.hasCode
    }

    VxText {
        objectName: "intro"
        Layout.fillWidth: true
        text: L.t("settings.deviceCode.body")
        typeStyle: "body"
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "codeBox"
        visible: flow.hasCode
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 40
        radius: Look.signal ? 8 : 14
        color: P.surface

        Column {
            id: box
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 20
            spacing: 4

            // Selectable, so it can be copied; a code reads left to right everywhere.
            TextEdit {
                id: code
                objectName: "code"
                visible: !flow.expired
                width: parent.width
                horizontalAlignment: TextEdit.AlignHCenter
                textFormat: TextEdit.PlainText
                text: flow.codeText
                readOnly: true
                selectByMouse: true
                color: P.text
                selectionColor: P.accentSoft
                selectedTextColor: P.text
                font: {
                    Typography.revision
                    const f = Typography.font("display", -1, true, false)
                    f.letterSpacing = 6
                    return f
                }
                Accessible.role: Accessible.StaticText
                // Spelt out one character at a time.
                Accessible.name: flow.hasCode ? Array.from(flow.codeText.replace(/[\u2066\u2069]/g, "")).join(" ") : ""
            }

            VxText {
                objectName: "left"
                visible: !flow.expired
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: flow.durationText
                typeStyle: "footnote"
                color: P.textSecondary
            }

            VxText {
                objectName: "expired"
                visible: flow.expired
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L.t("error.OTP_EXPIRED.title")
                typeStyle: "headline"
                color: P.text
                wrapMode: Text.Wrap
            }
        }
    }

    InlineError {
        objectName: "error"
        visible: flow.hasError
        Layout.fillWidth: true
        text: flow.error
    }

    Banner {
        objectName: "warning"
        Layout.fillWidth: true
        kind: Design.BannerKind.warning
        text: L.t("settings.deviceCode.warning")
    }

    CountdownButton {
        objectName: "make"
        Layout.fillWidth: false
        title: L.t("settings.deviceCode.new")
        kind: flow.buttonKind
        loading: flow.busy
        onClicked: flow.make()
    }
}
