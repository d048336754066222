// The settings window: one window for the whole run, sized by its content with its width
// fixed, shown or brought forward by the scenes (`scenes`). Its content is there only while
// the window is open.
import QtQuick
import Tolvo.Design

Window {
    id: scene

    property QtObject scenes: null

    title: L.t("app.name")
    width: Math.max(content.item ? content.item.implicitWidth : 0, 420)
    // The content fixes the width: the side edges do not drag.
    minimumWidth: width
    maximumWidth: width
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
        sourceComponent: SettingsRoot {
            onOpenMain: if (scene.scenes) scene.scenes.openMain()
        }
    }
}
