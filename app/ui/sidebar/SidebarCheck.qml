// The check mark of the chosen location; decorative, its row says it is selected.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Symbol {
    size: 10
    symbol: "checkmark"
    color: P.accentText
}
