// The button naming the location the connection uses or would use; a tap opens the
// location picker. `stretch` false: the pulse look's capsule, sized to its content;
// true: the signal panel's full-width row, with the latency or the protocols at the
// trailing edge. One accessibility element. Every decision is MacLocationButtonState's.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Home
import Tolvo.Ui

HomePress {
    id: root

    property bool stretch: false
    readonly property alias face: face
    // What the label needs besides the title and the subtitle, which share the rest.
    readonly property real fixedWidth: face.leadingPadding + badge.width + 10 + tag.width
        + (trailing.width > 0 ? 10 + trailing.width : 0) + 14
    readonly property real textRoom: Math.max(0, width - fixedWidth)
    // The title keeps its width first; the subtitle gets what is left.
    readonly property real titleWidth: Math.min(title.implicitWidth, textRoom)
    readonly property real subtitleWidth: face.hasSubtitle
        ? Math.min(subtitle.implicitWidth, Math.max(0, textRoom - titleWidth - 10)) : 0

    fill: stretch
    enabled: face.enabled
    implicitWidth: face.leadingPadding + badge.width + 10 + title.implicitWidth
        + (face.hasSubtitle ? 10 + subtitle.implicitWidth : 0) + 10 + tag.width
        + (trailing.width > 0 ? 10 + trailing.width : 0) + 14
    implicitHeight: Math.max(face.minHeight, title.implicitHeight + 8)
    Accessible.name: face.a11y
    onClicked: face.pick()

    MacLocationButtonState {
        id: face
        model: AppModel
        stretch: root.stretch
        hovered: root.hovered
    }

    background: Rectangle {
        objectName: "background"
        radius: root.stretch ? 0 : height / 2
        color: face.background === "" ? "transparent" : P[face.background]
    }

    contentItem: Item {
        Row {
            id: leading
            objectName: "leading"
            anchors.left: parent.left
            anchors.leftMargin: face.leadingPadding
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Loader {
                id: badge
                objectName: "badge"
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                sourceComponent: face.hasCode ? flag : bolt
            }
            VxText {
                id: title
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                width: root.titleWidth
                Accessible.ignored: true
                text: face.title
                typeStyle: "callout"
                weight: Font.DemiBold
                color: P.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            VxText {
                id: subtitle
                objectName: "subtitle"
                anchors.verticalCenter: parent.verticalCenter
                visible: face.hasSubtitle
                width: root.subtitleWidth
                Accessible.ignored: true
                text: face.subtitle
                typeStyle: "footnote"
                color: P.textSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            HomeModeTag {
                id: tag
                objectName: "modeTag"
                anchors.verticalCenter: parent.verticalCenter
                kind: face.kind
            }
            // The capsule keeps its trailing items right after the tag.
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                visible: active
                active: !root.stretch
                sourceComponent: trailingItems
            }
        }

        Loader {
            objectName: "trailingRow"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            active: root.stretch
            sourceComponent: trailingItems
        }
    }

    // Measured with the same items as shown: the latency or the chips, and the chevron.
    // Hidden by opacity: an invisible row would not be laid out.
    TrailingItems {
        id: trailing
        opacity: 0
        Accessible.ignored: true
    }

    component TrailingItems: Row {
        spacing: 10
        VxText {
            objectName: "latency"
            anchors.verticalCenter: parent.verticalCenter
            visible: face.hasLatency
            Accessible.ignored: true
            text: face.latency
            typeStyle: "footnote"
            weight: Font.Medium
            numeric: true
            color: P.textSecondary
            maximumLineCount: 1
        }
        ProtocolChips {
            objectName: "chips"
            anchors.verticalCenter: parent.verticalCenter
            visible: face.chips.length > 0
            Accessible.ignored: true
            protocols: face.chips
        }
        Chevron {
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }

    Component {
        id: trailingItems
        TrailingItems {}
    }
    Component {
        id: flag
        FlagView {
            code: face.code
            size: 22
            Accessible.ignored: true
        }
    }
    Component {
        id: bolt
        BoltBadge {
            size: 22
        }
    }
}
