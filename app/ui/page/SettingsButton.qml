// An action button of the settings pages in a SettingsButtonStyle.Kind: the full width offered,
// or hugging its label when `compact`. Pressed it dims to 0.7 (a primary darkens instead) and
// shrinks to 0.98 unless motion is reduced; disabled it is drawn as it is, without hover wash.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Ui

T.AbstractButton {
    id: root

    property int kind: SettingsButtonStyle.Kind.primary
    property bool compact: false
    readonly property var face: SettingsButtonStyle.of(kind, Look.style, down,
                                                       SystemTraits.reduceMotion)

    // A colour the button draws, under the hover wash.
    function washed(token) {
        void hover.tint;
        return token ? hover.blend(P[token]) : "transparent";
    }

    Layout.fillWidth: !compact
    hoverEnabled: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 5
    bottomPadding: 5
    implicitWidth: SettingsButtonStyle.compactWidth(label.implicitWidth)
    implicitHeight: Math.max(30, label.implicitHeight + topPadding + bottomPadding)
    opacity: face.opacity
    scale: face.scale

    Behavior on opacity {
        NumberAnimation {
            duration: Tokens.vxPress.duration
            easing: Tokens.vxPress.easing
        }
    }
    Behavior on scale {
        enabled: !SystemTraits.reduceMotion
        NumberAnimation {
            duration: Tokens.vxPress.duration
            easing: Tokens.vxPress.easing
        }
    }

    HoverTint {
        id: hover
        over: root.hovered
        enabled: root.enabled
    }

    // A rectangle's border lies inside its edge; it also scales cleanly in every renderer.
    background: Rectangle {
        objectName: "background"
        color: root.washed(root.face.fill)
        border.color: root.washed(root.face.outline)
        border.width: root.face.outline ? 1 : 0
        radius: root.face.radius
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        VxFontText {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: root.text
            typeStyle: "footnote"
            weight: Font.DemiBold
            color: root.washed(root.face.label)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
