// A location's latency: "none" until measured, else the milliseconds kept left to right;
// dimmed while the tunnel is up. Never cut or wrapped.
import QtQuick
import Tolvo.Design
import Tolvo.Sidebar
import Tolvo.Ui

Text {
    // Whole milliseconds, or undefined for none.
    property var ms
    property bool paused: false

    text: (L.lang, SidebarTexts.latencyText(ms))
    textFormat: Text.PlainText
    font: (Typography.revision, Typography.font("caption", Font.Normal, true, false))
    color: P[SidebarTexts.latencyColor(paused)]
    wrapMode: Text.NoWrap
}
