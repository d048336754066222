// The form for reporting a site that the shield blocks wrongly: the site, an optional note
// and the send button, which also waits out the service's rate limit.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsScreen {
    id: root

    readonly property string title: L.t("shield.report.link")
    readonly property alias form: form

    ShieldReportForm {
        id: form
        model: AppModel
    }

    VxText {
        objectName: "intro"
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        text: L.t("shield.report.body")
        typeStyle: "footnote"
        color: P.textSecondary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    Field {
        title: L.t("shield.report.site")

        T.TextField {
            id: site
            objectName: "site"
            Layout.fillWidth: true
            // An address reads left to right in every language.
            LayoutMirroring.enabled: false
            horizontalAlignment: TextInput.AlignLeft
            leftPadding: 16
            rightPadding: 16
            topPadding: 12
            bottomPadding: 12
            implicitHeight: Math.max(40, contentHeight + topPadding + bottomPadding)
            placeholderText: "example.com"
            placeholderTextColor: P.textTertiary
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                              | Qt.ImhNoAutoUppercase
            font: (Typography.revision, Typography.cappedFont("footnote", -1, false, false, -1))
            color: P.text
            selectionColor: P.accent
            selectedTextColor: "white"
            text: form.site
            onTextEdited: form.site = text
            Accessible.name: L.t("shield.report.site")
        }
    }

    InlineError {
        objectName: "error"
        visible: form.error !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        // Drawn up close under the site field.
        Layout.topMargin: -16
        text: visible ? L.t(form.error) : ""
    }

    Field {
        title: L.t("shield.report.note")

        T.TextArea {
            id: note
            objectName: "note"
            Layout.fillWidth: true
            leftPadding: 16
            rightPadding: 16
            topPadding: 12
            bottomPadding: 12
            readonly property real lineHeight: fontMetrics.height
            // Three lines at least, growing with the text up to six.
            implicitHeight: Math.max(40, Math.min(Math.max(contentHeight, 3 * lineHeight),
                                                  6 * lineHeight) + topPadding + bottomPadding)
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignLeft
            font: (Typography.revision, Typography.cappedFont("footnote", -1, false, false, -1))
            color: P.text
            selectionColor: P.accent
            selectedTextColor: "white"
            clip: true
            text: form.note
            onTextChanged: if (text !== form.note) {
                form.note = text
                // The form cut it: show the cut text, the cursor at its end.
                if (text !== form.note) {
                    text = form.note
                    cursorPosition = text.length
                }
            }
            Accessible.name: L.t("shield.report.note")

            FontMetrics {
                id: fontMetrics
                font: note.font
            }
        }
    }

    ColumnLayout {
        objectName: "sendBlock"
        Layout.fillWidth: true
        spacing: 12

        CountdownButton {
            objectName: "send"
            Layout.fillWidth: false
            title: L.t("shield.report.send")
            kind: Design.ButtonKind.primary
            loading: form.sending
            enabled: form.canSend
            onClicked: form.send()
        }

        VxText {
            objectName: "privacy"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            text: L.t("shield.report.privacy")
            typeStyle: "caption"
            weight: Font.Normal
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }

    // A titled card holding one input.
    component Field: ColumnLayout {
        id: field

        property string title
        default property alias input: card.content

        Layout.fillWidth: true
        spacing: 8

        SettingsSectionTitle {
            text: field.title
        }
        SettingsCard {
            id: card
        }
    }
}
