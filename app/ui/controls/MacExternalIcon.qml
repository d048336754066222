// The trailing mark of a row that leaves the application for the web browser.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Symbol {
    size: 11
    symbol: "arrow.up.forward"
    color: P.textTertiary
}
