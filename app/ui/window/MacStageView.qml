// The main window's content for every stage but home: the backdrop, the wordmark header
// and the stage's screen, either filling the room below the header or centred in the
// stage card. Stateless: a new stage brings a new view, and its screen starts afresh.
import QtQuick
import QtQuick.Shapes
import Tolvo.App
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Item {
    id: root

    property int stage
    readonly property string screen: StageFrame.screen(stage)
    readonly property real cardWidth: StageFrame.cardWidth(stage)
    readonly property bool carded: cardWidth > 0
    readonly property Item screenItem: loader.item

    onScreenChanged: loader.show()
    Component.onCompleted: loader.show()

    OnboardingBackdrop {
        anchors.fill: parent
    }

    Item {
        id: header
        objectName: "header"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: StageFrame.headerHeight
        Accessible.role: Accessible.Heading
        Accessible.name: L.t("app.name")

        LogoWordmark {
            objectName: "wordmark"
            anchors.centerIn: parent
            height: StageFrame.wordmarkHeight
            color: P.text
            Accessible.ignored: true
        }
    }

    Item {
        id: content
        objectName: "content"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        // The card at its stage's width, as high as its screen within the room left
        // above the padding below it; a taller screen scrolls inside.
        Rectangle {
            id: card
            objectName: "card"
            visible: root.carded
            readonly property real room: Math.max(0, content.height - StageFrame.cardBottomPadding)
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.cardWidth
            height: loader.item ? Math.min(loader.item.implicitHeight, room) : 0
            y: (room - height) / 2
            radius: StageFrame.cardRadius(Look.style)
            color: P.surface
        }

        Loader {
            id: loader
            objectName: "screen"
            x: root.carded ? card.x : 0
            y: root.carded ? card.y : 0
            width: root.carded ? card.width : content.width
            height: root.carded ? card.height : content.height

            // Each screen's file loads when the screen is first shown, so that a start at
            // one stage does not wait for the types of the others. The screen shown stays.
            function show() {
                const url = Views.url(root.screen)
                if (url.toString() === "") {
                    source = ""
                    return
                }
                if (String(source) === String(url))
                    return
                if (root.screen === "PrivacyView")
                    setSource(url, { readOnly: false })
                else
                    setSource(url)
            }
        }

        // The card's rounded corners: the page colour over whatever the screen draws
        // outside them (a bar's square corners, a scroll indicator).
        Repeater {
            model: root.carded ? 4 : 0
            Fillet {
                required property int index
                readonly property bool atRight: index === 1 || index === 2
                readonly property bool atBottom: index >= 2
                x: atRight ? card.x + card.width - width : card.x
                y: atBottom ? card.y + card.height - height : card.y
                rotation: 90 * index
            }
        }

        // The card's edge, inside its rectangle, over the screen.
        Rectangle {
            objectName: "cardBorder"
            visible: root.carded
            x: card.x
            y: card.y
            width: card.width
            height: card.height
            radius: card.radius
            color: "transparent"
            border.width: 1
            border.color: P.border
        }
    }

    // The square corner of `r` outside a quarter circle of radius `r`, at the top left;
    // turned for the other corners.
    component Fillet: Shape {
        id: fillet
        readonly property real r: card.radius
        width: r
        height: r
        Accessible.ignored: true

        ShapePath {
            fillColor: P.bg
            strokeColor: "transparent"
            startX: 0; startY: 0
            PathLine { x: fillet.r; y: 0 }
            PathArc {
                x: 0; y: fillet.r
                radiusX: fillet.r; radiusY: fillet.r
                direction: PathArc.Counterclockwise
            }
            PathLine { x: 0; y: 0 }
        }
    }
}
