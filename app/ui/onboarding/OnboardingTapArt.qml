// The tap slide's art: the connect control pressing and releasing by itself, and the chips
// that say one tap connects. Decoration: the page around it carries the words.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property bool running: false
    readonly property bool pressed: loop.pressed
    readonly property bool eased: !SystemTraits.reduceMotion

    implicitWidth: art.implicitWidth
    implicitHeight: art.implicitHeight
    Accessible.ignored: true

    TapPressLoop {
        id: loop
        running: root.running
        reduceMotion: SystemTraits.reduceMotion
    }

    component Ease: NumberAnimation {
        duration: 600
        easing.type: Easing.OutCubic
    }
    component ColorEase: ColorAnimation {
        duration: 600
        easing.type: Easing.OutCubic
    }

    Column {
        id: art
        anchors.centerIn: parent
        spacing: 24

        Item {
            objectName: "control"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200

            Rectangle {
                objectName: "square"
                visible: Look.signal
                anchors.centerIn: parent
                width: 168
                height: 168
                radius: 8
                color: root.pressed ? P.accentSoft : P.surfaceAlt
                border.width: 1
                border.color: root.pressed ? P.accentLine : P.borderStrong
                Behavior on color { enabled: root.eased; ColorEase {} }
                Behavior on border.color { enabled: root.eased; ColorEase {} }
            }
            // The brackets' 2-point line is centred on a frame one point outside the square.
            OnboardingReticle {
                visible: Look.signal
                anchors.centerIn: parent
                width: 172
                height: 172
                arm: 22
                radius: 8
                lineWidth: 2
                color: root.pressed ? P.accent : P.textSecondary
                Behavior on color { enabled: root.eased; ColorEase {} }
            }
            Rectangle {
                objectName: "disc"
                visible: !Look.signal
                anchors.centerIn: parent
                width: 200
                height: 200
                radius: 100
                color: P.accentSoft
                scale: root.pressed ? 1.04 : 0.92
                Behavior on scale { enabled: root.eased; Ease {} }
            }
            LogoMark {
                objectName: "mark"
                anchors.centerIn: parent
                width: Look.signal ? 84 : 120
                height: Look.signal ? 95 : 136
                pressed: root.pressed
                color: Look.signal && !root.pressed ? P.textSecondary : P.accent
                Behavior on color { enabled: root.eased; ColorEase {} }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            OnboardingChip {
                width: tap.implicitWidth + 28
                height: 36
                color: P.surfaceAlt
                border.width: Look.signal ? 1 : 0
                border.color: P.borderStrong

                VxText {
                    maxTypeSize: Design.TypeSize.large
                    id: tap
                    anchors.centerIn: parent
                    text: L.t("onboarding.slide1.tapOnce")
                    typeStyle: "callout"
                    weight: Font.DemiBold
                    color: P.text
                }
            }

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: Look.signal ? 24 : arrow.width
                height: Look.signal ? 6 : arrow.height

                Row {
                    visible: Look.signal
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 1.5
                        color: P.accent
                    }
                    Rectangle {
                        width: 6
                        height: 6
                        radius: 1
                        color: P.accent
                    }
                }
                Symbol {
                    id: arrow
                    visible: !Look.signal
                    symbol: "arrow.forward"
                    size: 17
                    color: P.textSecondary
                }
            }

            OnboardingChip {
                width: connected.implicitWidth + 28
                height: 36
                color: P.accentSoft
                border.width: Look.signal ? 1 : 0
                border.color: P.accentLine

                Row {
                    id: connected
                    anchors.centerIn: parent
                    spacing: 6

                    OnboardingLamp {
                        visible: Look.signal
                        on: true
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Symbol {
                        visible: !Look.signal
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark"
                        size: 14
                        color: P.accentText
                    }
                    VxText {
                        maxTypeSize: Design.TypeSize.large
                        anchors.verticalCenter: parent.verticalCenter
                        text: L.t("home.status.connected")
                        typeStyle: "callout"
                        weight: Font.DemiBold
                        color: P.accentText
                    }
                }
            }
        }
    }
}
