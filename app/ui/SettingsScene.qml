// The settings window: one window for the whole run, sized by its content with its width
// fixed, shown or brought forward by the scenes. Its content is there only while the window
// is open.
import QtQuick
import Tolvo.Design

Window {
    id: scene

    // The content's width, which the window keeps.
    readonly property int fixedWidth: Math.max(content.item ? content.item.implicitWidth : 0, 420)

    title: L.t("app.name")
    width: fixedWidth
    // The content fixes the width: the side edges do not drag. The limits follow the content,
    // not the window, so a window system that resizes the window regardless of them does not
    // move them along.
    minimumWidth: fixedWidth
    maximumWidth: fixedWidth
    height: Math.max(content.item ? content.item.implicitHeight : 0, 560)
    // At least as tall as the content; taller if the user likes.
    minimumHeight: Math.max(content.item ? content.item.implicitHeight : 0, 560)
    color: P.bg

    Loader {
        id: content
        objectName: "content"
        anchors.fill: parent
        focus: true
        active: scene.visible
        sourceComponent: SettingsRoot {}
    }
}
