// A settings row with a control at its trailing end: the title (a localisation key) and an
// optional note under it, already localised. The texts are hidden from accessibility: the
// control carries the row's label.
import QtQuick
import QtQuick.Layouts
import Tolvo.Ui

Item {
    id: root

    // A localisation key.
    property string title
    // Already localised; undefined or null for none.
    property var note
    property bool last: false
    // The trailing control.
    default property alias control: row.trailing

    Layout.fillWidth: true
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    SettingsRow {
        id: row
        objectName: "row"
        width: root.width
        title: L.t(root.title)
        subtitle: root.note
        last: root.last
        textHidden: true
    }
}
