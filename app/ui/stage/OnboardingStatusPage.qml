// The status page of a stage: its content at the leading edge, scrolling when it does not
// fit, and the actions centred below, 8 apart, so they stay in view.
import QtQuick
import Tolvo.Ui

Item {
    id: root

    // The body's items, stacked without spacing.
    default property alias content: body.data
    // The actions' items, stacked 8 apart.
    property alias actions: actionColumn.data
    readonly property bool hasActions: actionColumn.implicitHeight > 0
    readonly property bool scrolls: flick.contentHeight > flick.height

    implicitWidth: 32 + Math.max(body.implicitWidth, actionColumn.implicitWidth) + 32
    implicitHeight: 32 + body.implicitHeight + actionsArea.height + 32

    Flickable {
        id: flick
        objectName: "body"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: actionsArea.top
        anchors.margins: 32
        anchors.bottomMargin: 0
        clip: scrolls
        interactive: root.scrolls
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: flick.width
        }
    }

    Item {
        id: actionsArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 32
        height: root.hasActions ? 24 + actionColumn.implicitHeight : 0

        Column {
            id: actionColumn
            objectName: "actions"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 8
        }
    }
}
