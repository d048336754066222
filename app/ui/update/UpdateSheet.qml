// The sheet that offers an available update: illustration, title, body, the date from which
// it will be required, the release notes, the update button and "later". Closed rather than
// replaced by another sheet, it puts the update off; it cannot be closed while downloading.
import QtQuick
import Tolvo.Ui

UpdateSheetFrame {
    whatsNew: false
    implicitWidth: 420
    implicitHeight: 560
}
