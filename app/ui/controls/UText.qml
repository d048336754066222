// A text of the update screens: the update text style (size grown with the text size, line
// height per language, the titles' tracking) in a palette colour, always plain text.
import QtQuick
import Tolvo.Design
import Tolvo.Illustration
import Tolvo.Ui

Text {
    id: root

    // The design size in points (logical pixels).
    property real base: 15
    // A QFont weight.
    property int weight: Font.Normal
    // The wanted line height, and the one for Persian and Arabic; 0 is none.
    property real line: 0
    property real rtlLine: 0
    property bool mono: false
    property bool title: false
    readonly property real lineSpacing: UType.revision, UType.lineSpacing(base, line, rtlLine, mono)

    textFormat: Text.PlainText
    color: P.text
    font: {
        void UType.revision;
        const f = UType.font(base, weight, mono);
        f.letterSpacing = UType.tracking(base, mono, title);
        return f;
    }
    lineHeightMode: lineSpacing > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: lineSpacing > 0 ? metrics.height + lineSpacing : 1.0

    readonly property font fontChoice: UType.revision, UType.font(base, weight, mono)

    FontMetrics {
        id: metrics
        font: root.fontChoice
    }
}
