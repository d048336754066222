// The plan's short status where no meters show: why the plan blocks connecting (after a
// `danger` dot), that it is loading, that loading failed, or that there is no plan.
// Nothing while the plan serves.
import QtQuick
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Item {
    id: root

    // A plan kind by name: "blocked", "serving", "loading", "failed" or "none".
    property string kind: "serving"
    // The blocked message, already localised.
    property string message
    readonly property var face: HomePieces.planLine(kind)

    visible: face.shown
    implicitWidth: face.shown ? (face.dot ? 6 + 8 : 0) + text.implicitWidth : 0
    implicitHeight: face.shown ? Math.max(face.dot ? 6 : 0, text.implicitHeight) : 0

    Rectangle {
        objectName: "dot"
        visible: root.face.dot
        anchors.verticalCenter: parent.verticalCenter
        x: L.rightToLeft ? root.width - width : 0
        width: 6
        height: 6
        radius: Look.signal ? 1.5 : 3
        color: P.danger
    }
    VxText {
        id: text
        objectName: "text"
        anchors.verticalCenter: parent.verticalCenter
        x: root.face.dot && !L.rightToLeft ? 14 : 0
        width: Math.min(implicitWidth, root.width - (root.face.dot ? 14 : 0))
        text: root.face.key === "" ? root.message : L.t(root.face.key)
        typeStyle: root.face.typeStyle
        weight: root.face.semibold ? Font.DemiBold : Font.Medium
        color: root.face.color === "" ? P.text : P[root.face.color]
        wrapMode: Text.Wrap
    }
}
