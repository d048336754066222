// The one text primitive: a type style, the font rule of the language and look, a palette
// colour, and always plain text, so that no text from the service or the user is ever
// read as markup.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property alias text: label.text
    // A case of the type scale by name: "display", "title1" … "caption", "timer".
    property string typeStyle: "body"
    // A QFont weight; below 0 the style's own.
    property int weight: -1
    property bool numeric: false
    property bool mono: false
    property bool underline: false
    // Letter spacing in points over the style's own; 0 for none.
    property real tracking: 0
    // Only the style's font, without the added line spacing of Persian and Arabic; views
    // say so by using VxFontText, which sets it.
    property bool fontOnly: false
    // The largest text size this text grows to (a Design.TypeSize); below 0 no cap.
    property int maxTypeSize: -1
    property color color: P.text
    property alias horizontalAlignment: label.horizontalAlignment
    property alias verticalAlignment: label.verticalAlignment
    property alias wrapMode: label.wrapMode
    property alias elide: label.elide
    property alias maximumLineCount: label.maximumLineCount
    readonly property alias lineCount: label.lineCount
    readonly property alias font: label.font
    readonly property real lineSpacing: fontOnly ? 0 : (Typography.revision,
                                                        Typography.lineSpacing(typeStyle))

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    baselineOffset: label.baselineOffset

    FontMetrics {
        id: metrics
        font: label.font
    }

    Text {
        id: label
        // The primitive's own width, given by its parent or following the text's implicit
        // width. Never the text's own implicit width directly: a line set at exactly its
        // measured width can wrap by a fraction of a point, which changes that measure again.
        width: root.width
        textFormat: Text.PlainText
        // The layout's leading edge, which a mirrored layout turns to the right: left to
        // itself, Qt would follow the text's own direction and set a Latin name in a Persian
        // or Arabic view at the left.
        horizontalAlignment: Text.AlignLeft
        // Hiding the primitive from accessibility hides its text.
        Accessible.ignored: root.Accessible.ignored
        color: root.color
        font: {
            void Typography.revision;
            const f = Typography.cappedFont(root.typeStyle, root.weight, root.numeric, root.mono,
                                            root.maxTypeSize);
            f.underline = root.underline;
            if (root.tracking !== 0) f.letterSpacing += root.tracking;
            return f;
        }
        lineHeightMode: root.lineSpacing > 0 ? Text.FixedHeight : Text.ProportionalHeight
        lineHeight: root.lineSpacing > 0 ? metrics.height + root.lineSpacing : 1.0
    }
}
