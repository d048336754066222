// The route slide's art: a dashed attempt stopped by a wall, and the way around it, whose
// dashes travel while the slide runs. Drawn left to right in every language, scaled into the
// space it is given; the texts keep their size. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

LeftToRightOnly {
    id: root

    property bool running: false
    readonly property var layout: OnboardingSlides.route(width, height)

    implicitWidth: 348
    implicitHeight: 338
    Accessible.ignored: true

    FrameClock {
        id: clock
        running: root.running && !SystemTraits.reduceMotion && !root.Environment.motionPaused
    }

    // A caption under an end point: centred lines, at most two, shrunk to 0.8 before cut.
    component Caption: Item {
        id: caption

        property string text
        property real centreX

        readonly property real fit: probe.lineCount > 2 ? 0.8 : 1

        x: centreX - width / 2
        y: root.layout.captionY - height / 2
        width: root.layout.captionWidth
        height: label.height * fit

        VxText {
            maxTypeSize: Design.TypeSize.large
            id: probe
            visible: false
            width: caption.width
            text: caption.text
            typeStyle: label.typeStyle
            weight: label.weight
            numeric: label.numeric
            wrapMode: Text.Wrap
        }
        VxText {
            maxTypeSize: Design.TypeSize.large
            id: label
            anchors.centerIn: parent
            width: caption.width / caption.fit
            scale: caption.fit
            text: caption.text
            typeStyle: Look.signal ? "footnote" : "callout"
            weight: Look.signal ? Font.Medium : Font.DemiBold
            numeric: Look.signal
            color: Look.signal ? P.textSecondary : P.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    Item {
        objectName: "box"
        x: root.layout.x
        y: root.layout.y
        width: root.layout.width
        height: root.layout.height

        RouteCanvas {
            objectName: "canvas"
            anchors.fill: parent
            signal: Look.signal
            dashOffset: OnboardingSlides.dashOffset(clock.time, SystemTraits.reduceMotion)
            text: P.text
            textSecondary: P.textSecondary
            warningSoft: P.warningSoft
            warningText: P.warningText
            accent: P.accent
            surfaceAlt: P.surfaceAlt
            borderStrong: P.borderStrong
        }

        Caption {
            objectName: "phone"
            text: L.t("onboarding.slide2.phone")
            centreX: root.layout.leftX
        }
        Caption {
            objectName: "internet"
            text: L.t("onboarding.slide2.internet")
            centreX: root.layout.rightX
        }

        OnboardingChip {
            objectName: "blocked"
            x: root.layout.blockedX - width / 2
            y: root.layout.blockedY - height / 2
            width: blocked.implicitWidth + 20
            height: blocked.implicitHeight + 8
            color: P.warningSoft

            VxText {
                maxTypeSize: Design.TypeSize.large
                id: blocked
                anchors.centerIn: parent
                text: L.t("onboarding.slide2.blocked")
                typeStyle: "footnote"
                weight: Font.DemiBold
                numeric: Look.signal
                color: P.warningText
            }
        }
        OnboardingChip {
            objectName: "around"
            x: root.layout.aroundX - width / 2
            y: root.layout.aroundY - height / 2
            width: around.implicitWidth + 24
            height: around.implicitHeight + 12
            color: P.surface
            border.width: Look.signal ? 1 : 1.5
            border.color: P.accent

            VxText {
                maxTypeSize: Design.TypeSize.large
                id: around
                anchors.centerIn: parent
                text: L.t("onboarding.slide2.around")
                typeStyle: "footnote"
                weight: Font.DemiBold
                numeric: Look.signal
                color: P.accentText
            }
        }
    }
}
