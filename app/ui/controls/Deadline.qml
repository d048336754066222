// The update sheet's line that says from which date the offered update will be required,
// with its icon, both on the reading side. The screen root hands down the clock's start.
import QtQuick
import Tolvo.Design
import Tolvo.Illustration
import Tolvo.Ui

Rectangle {
    id: root

    // "I" for the signal look's instrument design, "H" for the isometric one.
    property string design: Look.signal ? "I" : "H"
    property date date
    property date updateStart
    property bool motionPaused: false
    readonly property bool instrument: design === "I"

    implicitWidth: 12 + icon.width + 10 + text.implicitWidth + 12
    implicitHeight: 10 + Math.max(text.implicitHeight, icon.height + (instrument ? 3 : 0)) + 10
    color: instrument ? P.surfaceAlt : P.warningSoft
    radius: instrument ? 8 : 10

    DeadlineIcon {
        id: icon
        design: root.design
        anchors.left: parent.left
        anchors.leftMargin: 12
        width: implicitWidth
        height: implicitHeight
        // The instrument icon sits by the first line of a wrapped text; the other one is
        // centred on the text.
        y: root.instrument ? 10 + 3 : (root.height - height) / 2
        updateStart: root.updateStart
        motionPaused: root.instrument || root.motionPaused
        Accessible.ignored: true
    }

    UText {
        id: text
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: root.instrument ? 10 : (root.height - height) / 2
        text: L.t("update.available.deadline", { date: L.date(root.date, true) })
        base: 14
        line: 19
        color: P.warningText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
}
