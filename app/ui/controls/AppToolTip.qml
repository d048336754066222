// A tooltip in the application's look, over the middle of its parent. Built on the controls'
// templates: a style's tooltip would load the whole style with the first screen.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.ToolTip {
    id: tip

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 3
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 6
    padding: 6
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                 | T.Popup.CloseOnReleaseOutsideParent

    contentItem: VxText {
        text: tip.text
        typeStyle: "footnote"
        wrapMode: Text.Wrap
        color: P.text
    }

    background: Rectangle {
        color: P.surface
        border.color: P.border
        border.width: 1
        radius: 4
    }
}
