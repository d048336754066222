// The home column of the main window: the notices, the connect ring and the look's body over
// the look's background, with the wordmark in the title strip. The ring area is sized first;
// the column scrolls only when it does not fit. Its rules are HomeLayout's.
import QtQuick
import QtQuick.Templates as T
import Tolvo.Design
import Tolvo.Model
import Tolvo.Home
import Tolvo.HomeLayout
import Tolvo.Sidebar
import Tolvo.Ui

Item {
    id: root

    required property HomeLayout layout
    required property HomeStatusView status

    readonly property bool signalLook: Look.signal
    readonly property bool live: root.layout.liveFigures(status.conn)
    readonly property real inner: Math.max(0, width - 48)
    readonly property real blockWidth: Math.min(root.layout.blockMaxWidth(), inner)
    readonly property real ringMax: root.layout.ringAreaMax(Look.style)
    // What the column needs besides the ring area and the flexible room, its top padding
    // (the window's title bar area) included. The pulse header and bottom block carry their
    // own top paddings.
    readonly property real fixedHeight: column.topPadding + notices.height + 16
        + (signalLook ? 14 + signalHeader.height + 28 + panel.height
                  : pulseHeader.height + bottom.height)
        + column.bottomPadding
    readonly property bool scrolls: root.layout.scrolls(fixedHeight + root.layout.ringAreaMin(), height)
    readonly property real free: Math.max(0, height - fixedHeight)
    readonly property real ringHeight: root.layout.ringAreaHeight(free, Look.style)
    readonly property real rest: scrolls ? 0 : Math.max(0, free - ringHeight)

    Loader {
        anchors.fill: parent
        sourceComponent: root.signalLook ? ground : plain
    }
    Component {
        id: plain
        Rectangle { color: P.bg }
    }
    Component {
        id: ground
        SignalGround {}
    }

    Flickable {
        id: flick
        objectName: "columnScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.scrolls ? column.height : height
        interactive: root.scrolls
        clip: root.scrolls
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: AppScrollBar {
            policy: root.scrolls ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
        }

        Column {
            id: column
            objectName: "column"
            x: 24
            width: root.inner
            topPadding: 52
            bottomPadding: 24

            Column {
                id: notices
                objectName: "notices"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.blockWidth
                spacing: helper.visible && banner.visible ? 12 : 0

                HelperNotice {
                    id: helper
                    width: parent.width
                    conn: root.status.conn.kind
                }
                HomeProblemBanner {
                    id: banner
                    objectName: "banner"
                    width: parent.width
                    visible: notice.present || opacity > 0
                    opacity: notice.present ? 1 : 0
                    compact: root.layout.compactBanner(root.status.hasProblem, root.status.conn)
                    notice: HomeNoticeCard { model: AppModel }
                    Behavior on opacity { NumberAnimation { duration: banner.notice.present ? Tokens.vxFast.duration : banner.leaveDuration } }
                }
            }

            Item {
                width: 1
                height: root.signalLook ? 0 : root.rest / 2
            }

            // The ring area: focusable as a whole, drawing its own indicator for a focus that
            // came from the keyboard.
            FocusScope {
                id: ringArea
                objectName: "ringArea"
                width: parent.width
                height: root.ringHeight + 16
                activeFocusOnTab: true
                readonly property real extent: Math.min(width, root.ringHeight)

                onActiveFocusChanged: {
                    if (activeFocus)
                        root.layout.focus = MacFocus.Value.ring
                    else if (root.layout.focus === MacFocus.Value.ring)
                        root.layout.focus = MacFocus.Value.none
                }
                Keys.onPressed: (event) => { event.accepted = root.layout.ringKey(event.key) }

                RingView {
                    id: ring
                    objectName: "ring"
                    anchors.centerIn: parent
                    extent: ringArea.extent
                    conn: root.status.conn
                    dimmed: !AppModel.online
                    paused: root.status.paused
                    label: root.status.ringLabel
                    value: root.status.ringValue
                    button.focusPolicy: Qt.NoFocus
                    onAction: {
                        ringArea.forceActiveFocus(Qt.MouseFocusReason)
                        root.layout.ringAction()
                    }
                    // A click takes the focus as the button goes down, so that the
                    // focus change sees the button and draws no indicator.
                    Connections {
                        target: ring.button
                        function onPressedChanged() {
                            if (ring.button.pressed)
                                ringArea.forceActiveFocus(Qt.MouseFocusReason)
                        }
                    }
                    HoverHandler { id: hover }
                    // A tooltip of the ring's own: the shared one takes a new text only
                    // while it shows, so a label that changed during its delay was lost.
                    AppToolTip {
                        objectName: "ringTip"
                        visible: hover.hovered
                        text: root.status.ringLabel
                        delay: 800
                    }
                }

                Item {
                    id: indicator
                    objectName: "focusIndicator"
                    anchors.centerIn: ring
                    visible: root.layout.tabbed
                    width: root.signalLook ? ring.width + 12 : ring.width * 0.56
                    height: width

                    Rectangle {
                        objectName: "focusLine"
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 3
                        border.color: P.accent
                        radius: root.signalLook ? 8 : width / 2
                    }
                }
            }

            // The pulse look: the header, the caption and the location, then the readouts and
            // the plan at the bottom. Each look's parts exist only in that look (a new look
            // builds the content anew): hidden, they would be built for nothing and their
            // clocks would tick unseen.
            Loader {
                id: pulseHeader
                objectName: "pulseHeader"
                active: !root.signalLook
                width: parent.width
                height: active && item ? item.implicitHeight : 0
                sourceComponent: Column {
                    topPadding: 4
                    spacing: 12

                    // One heading for assistive technologies: the headline, then the sub-line.
                    Column {
                        objectName: "header"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width
                        spacing: 4
                        Accessible.role: Accessible.Heading
                        Accessible.name: root.status.heading

                        // A new headline cross-fades with the one it replaces.
                        Item {
                            width: parent.width
                            height: Math.max(headline.height, leaving.opacity > 0 ? leaving.height : 0)

                            HeadlineText {
                                id: leaving
                                objectName: "leavingHeadline"
                                opacity: 0
                            }
                            HeadlineText {
                                id: headline
                                objectName: "headline"
                                text: root.status.headline
                                property string shown
                                onTextChanged: {
                                    if (shown !== "") {
                                        leaving.text = shown
                                        crossFade.restart()
                                    }
                                    shown = text
                                }
                            }
                            ParallelAnimation {
                                id: crossFade
                                NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
                                NumberAnimation { target: headline; property: "opacity"; from: 0; to: 1; duration: Tokens.vxBase.duration; easing: Tokens.vxBase.easing }
                            }
                        }
                        VxText {
                            objectName: "sub"
                            width: parent.width
                            visible: root.status.hasSub
                            text: root.status.sub
                            typeStyle: "callout"
                            color: P.textSecondary
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            Accessible.ignored: true
                        }
                    }

                    HomeCaption {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width
                        conn: root.status.conn
                        model: AppModel
                        onCancel: AppModel.disconnect()
                    }

                    Rectangle {
                        objectName: "locationCapsule"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(locationButton.implicitWidth, parent.width)
                        height: locationButton.implicitHeight
                        radius: height / 2
                        color: P.surface
                        border.width: 1
                        border.color: P.border

                        MacLocationButton {
                            id: locationButton
                            objectName: "locationButton"
                            anchors.fill: parent
                            stretch: false
                        }
                    }
                }
            }

            Item {
                width: 1
                height: root.signalLook ? 0 : root.rest / 2
            }

            Loader {
                id: bottom
                objectName: "bottom"
                active: !root.signalLook
                height: active && item ? item.implicitHeight : 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.blockWidth
                sourceComponent: Column {
                    topPadding: 16
                    spacing: 12

                    // Made when the tunnel comes up; when it goes, the figures fade out
                    // where they are, then leave with their height.
                    Loader {
                        id: figuresSlot
                        objectName: "readouts"
                        width: parent.width
                        // Still showing: the figures set it while their opacity is above 0.
                        property bool fading: false
                        active: root.live || fading
                        visible: active
                        height: active && item ? item.implicitHeight : 0
                        sourceComponent: PulseReadouts {
                            id: figures
                            width: figuresSlot.width
                            model: AppModel
                            opacity: 0
                            onOpacityChanged: figuresSlot.fading = opacity > 0
                            transform: Translate { id: lift; y: SystemTraits.reduceMotion ? 0 : 10 }
                            Component.onCompleted: rise.start()
                            Connections {
                                target: root
                                function onLiveChanged() {
                                    if (root.live) {
                                        fall.stop()
                                        rise.start()
                                    } else {
                                        rise.stop()
                                        fall.start()
                                    }
                                }
                            }
                            ParallelAnimation {
                                id: rise
                                NumberAnimation { target: figures; property: "opacity"; to: 1; duration: Tokens.vxBase.duration }
                                NumberAnimation { target: lift; property: "y"; to: 0; duration: Tokens.vxBase.duration; easing.type: Easing.OutCubic }
                            }
                            NumberAnimation {
                                id: fall
                                target: figures
                                property: "opacity"
                                to: 0
                                duration: Tokens.vxBase.duration
                            }
                        }
                    }
                    PulsePlanCard {
                        width: parent.width
                        model: AppModel
                    }
                }
            }

            // The signal look: the traces around the status and the panel.
            Loader {
                active: root.signalLook
                width: parent.width
                height: active ? 14 : 0
                sourceComponent: SignalTrace {
                    phase: root.status.phase
                    node: false
                }
            }
            Loader {
                id: signalHeader
                objectName: "signalHeader"
                active: root.signalLook
                width: parent.width
                height: active && item ? item.implicitHeight : 0
                sourceComponent: Column {
                    spacing: 12

                    SignalStatus {
                        width: parent.width
                        state: root.status
                    }
                    HomeCaption {
                        width: parent.width
                        conn: root.status.conn
                        model: AppModel
                        onCancel: AppModel.disconnect()
                    }
                }
            }
            Loader {
                active: root.signalLook
                z: 1
                width: parent.width
                height: active ? 28 + root.rest : 0
                sourceComponent: SignalTrace {
                    objectName: "lowerTrace"
                    phase: root.status.phase
                    node: true
                }
            }
            Loader {
                id: panel
                active: root.signalLook
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.blockWidth
                height: active && item ? item.implicitHeight : 0
                sourceComponent: Rectangle {
                    objectName: "panel"
                    implicitHeight: panelColumn.implicitHeight
                    radius: 12
                    color: P.surface
                    border.width: 1
                    border.color: P.border
                    clip: true

                    Column {
                        id: panelColumn
                        width: parent.width

                        // Made with the running tunnel and gone with it.
                        Loader {
                            objectName: "stats"
                            active: root.live
                            visible: active
                            width: parent.width
                            height: active && item ? item.implicitHeight : 0
                            sourceComponent: MacSignalStats {}
                        }
                        Rectangle {
                            visible: root.live
                            x: 20
                            width: parent.width - 40
                            height: 1
                            color: P.border
                            Accessible.ignored: true
                        }
                        MacLocationButton {
                            objectName: "locationRow"
                            width: parent.width
                            stretch: true
                        }
                        Rectangle {
                            x: 20
                            width: parent.width - 40
                            height: 1
                            color: P.border
                            Accessible.ignored: true
                        }
                        SignalPlanRow {
                            width: parent.width
                            model: AppModel
                        }
                    }
                }
            }
        }
    }

    component HeadlineText: VxFontText {
        width: parent.width
        typeStyle: "display"
        weight: Font.DemiBold
        tracking: -0.8
        color: P.text
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }

    // The wordmark in the title strip; clicks pass through.
    Item {
        objectName: "wordmarkStrip"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: wordmark.width
        height: 52
        Accessible.role: Accessible.Heading
        Accessible.name: L.t("app.name")

        LogoWordmark {
            id: wordmark
            anchors.centerIn: parent
            height: 20
            color: P.text
            Accessible.ignored: true
        }
    }
}
