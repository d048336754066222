// The area under the connect ring: while connecting the cancel pill (with the
// still-trying note above it once due); while the connection is up, the timer in the
// pulse look; otherwise nothing. It fades in and out.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Item {
    id: root

    // The home state's connection (a normal-server try reads as reasserting).
    required property var conn
    // The application model: its still-trying and trying flags and connection time.
    property var model
    // The cancel pill was tapped: the host ends the attempt.
    signal cancel()

    readonly property alias content: rules.content
    readonly property bool stillTrying: model ? model.stillTrying : false
    // What is shown stays while it fades out.
    property int kept: rules.content
    readonly property bool shown: rules.content !== HomeCaptionRules.Content.none

    implicitWidth: column.implicitWidth
    implicitHeight: Math.max(rules.minHeight, shown || opacity > 0 ? column.implicitHeight : 0)

    HomeCaptionState {
        id: rules
        conn: root.conn
        trying: root.model ? root.model.trying : false
        look: Look.style
        onContentChanged: if (content !== HomeCaptionRules.Content.none) root.kept = content
    }

    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: Tokens.vxFast.duration } }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width
        spacing: 8

        VxText {
            objectName: "note"
            visible: root.kept === HomeCaptionRules.Content.connecting && root.stillTrying
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: L.t("home.sub.stillTrying")
            typeStyle: "callout"
            color: P.textSecondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        // The one pill; its label wraps when it does not fit on a line.
        HomePillButton {
            id: cancel
            objectName: "cancel"
            visible: root.kept === HomeCaptionRules.Content.connecting
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width)
            label: L.t("home.action.cancel")
            onClicked: root.cancel()
        }

        // The timer exists only while the caption shows it: hidden, it would still tick.
        Loader {
            objectName: "timerSlot"
            active: root.kept === HomeCaptionRules.Content.timer && root.visible
            visible: active
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: PulseTimer {
                objectName: "timer"
                model: root.model
                frozen: rules.frozen
            }
        }
    }
}
