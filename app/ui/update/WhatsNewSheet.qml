// The sheet shown once after an update: what the running version brings, with its finished
// illustration and an OK button. Closing it puts nothing off.
import QtQuick
import Tolvo.Ui

UpdateSheetFrame {
    whatsNew: true
    implicitWidth: 420
    implicitHeight: 480
}
