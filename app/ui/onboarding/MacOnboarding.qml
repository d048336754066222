// The first-run slides: each slide's art beside its title and body, then the page dots
// over the skip, back and next buttons; the arrow keys page (mirrored right to left) and
// Return takes the next button. Every decision is MacOnboardingPager's; the page starts
// at the first slide each time the screen is made.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Item {
    id: root

    readonly property alias pager: pager
    readonly property var turn: pager.turnAnimation

    MacOnboardingPager {
        id: pager
        model: AppModel
        window: root.Window.window
        reduceMotion: SystemTraits.reduceMotion
    }

    // The arrow keys only move between slides.
    Shortcut {
        objectName: "backArrow"
        sequence: pager.backArrow
        context: Qt.WindowShortcut
        onActivated: pager.arrowBack()
    }
    Shortcut {
        objectName: "forwardArrow"
        sequence: pager.forwardArrow
        context: Qt.WindowShortcut
        onActivated: pager.arrowForward()
    }
    // The next button is the window's default action.
    Shortcut {
        sequences: ["Return", "Enter"]
        context: Qt.WindowShortcut
        onActivated: pager.advance()
    }

    // The slide row sits in the middle of the room above the bar.
    Item {
        id: slideArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top

        Row {
            id: slideRow
            objectName: "slideRow"
            anchors.centerIn: parent
            spacing: 44

            OnboardingFrame {
                id: frame
                objectName: "frame"
                anchors.verticalCenter: parent.verticalCenter
                width: 380
                height: Math.min(OnboardingArt.artHeight, slideArea.height - 16)

                Repeater {
                    model: pager.count
                    Loader {
                        required property int index
                        anchors.fill: parent
                        opacity: index === pager.page ? 1 : 0
                        visible: opacity > 0
                        // A page's art exists only while it shows: hidden, it would still
                        // animate, and a start would wait for it.
                        active: visible
                        sourceComponent: index === 0 ? tapArt : index === 1 ? routeArt : planArt
                        Behavior on opacity {
                            NumberAnimation { duration: root.turn.duration; easing: root.turn.easing }
                        }
                    }
                }
            }

            // Each page's words; a page change cross-fades one block into the next.
            Item {
                id: words
                objectName: "words"
                anchors.verticalCenter: parent.verticalCenter
                width: 300
                height: Math.max(block0.implicitHeight, block1.implicitHeight, block2.implicitHeight)

                WordsBlock { id: block0; page: 0 }
                WordsBlock { id: block1; page: 1 }
                WordsBlock { id: block2; page: 2 }
            }
        }
    }

    // Centred beside the art, whatever the length of the other pages' texts.
    component WordsBlock: Column {
        id: block
        required property int page
        objectName: "words" + page
        anchors.verticalCenter: parent.verticalCenter
        width: 300
        spacing: 12
        opacity: page === pager.page ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: root.turn.duration; easing: root.turn.easing }
        }

        VxText {
            objectName: "title"
            width: parent.width
            text: L.t(pager.slideTitleKey(block.page))
            typeStyle: "title1"
            color: P.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        VxText {
            objectName: "body"
            width: parent.width
            text: L.t(pager.slideBodyKey(block.page))
            typeStyle: "body"
            color: P.textSecondary
            wrapMode: Text.Wrap
        }
    }

    // The page dots over the button row.
    Item {
        id: bar
        objectName: "bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.bottomMargin: 24
        height: Math.max(dots.height, buttons.height)

        Row {
            id: dots
            objectName: "dots"
            anchors.centerIn: parent
            Repeater {
                model: pager.count
                Item {
                    id: dot
                    required property int index
                    readonly property bool current: index === pager.page
                    objectName: "dot" + index
                    width: 28
                    height: 28
                    Accessible.role: Accessible.Button
                    Accessible.name: (void L.lang, pager.dotName(index))
                    Accessible.selected: current
                    Accessible.onPressAction: pager.turn(index)

                    Rectangle {
                        objectName: "face"
                        anchors.centerIn: parent
                        width: pager.dotWidth(dot.current)
                        height: 8
                        radius: pager.dotRadius(Look.style)
                        color: dot.current ? P.accent : P.textTertiary
                        Behavior on width {
                            enabled: !pager.reduceMotion
                            NumberAnimation { duration: root.turn.duration; easing: root.turn.easing }
                        }
                    }
                    TapHandler {
                        onTapped: pager.turn(dot.index)
                    }
                }
            }
        }

        Item {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: next.implicitHeight

            VxButton {
                objectName: "skip"
                visible: pager.showsSkip
                anchors.left: parent.left
                anchors.leftMargin: -16
                width: implicitWidth
                title: L.t("common.skip")
                kind: Design.ButtonKind.tertiary
                onClicked: pager.skip()
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                VxButton {
                    objectName: "back"
                    visible: pager.showsBack
                    width: implicitWidth
                    title: L.t("common.back")
                    kind: Design.ButtonKind.secondary
                    onClicked: pager.back()
                }
                VxButton {
                    id: next
                    objectName: "next"
                    width: Math.max(112, implicitWidth)
                    title: L.t(pager.primaryKey)
                    kind: Design.ButtonKind.primary
                    onClicked: pager.advance()
                }
            }
        }
    }

    Component {
        id: tapArt
        OnboardingTapArt { running: true }
    }
    Component {
        id: routeArt
        OnboardingRouteArt { running: true }
    }
    Component {
        id: planArt
        OnboardingPlanArt {
            usedBytes: 318400000000
            fairUse: 1000000000000
            days: 12
            used: 2
            limit: 5
        }
    }
}
