// The plan slide's art: unlimited data with its fair-use meter, the days to renewal and the
// device slots, for fixed example values. Decoration: it reads no account.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    // Bytes as numbers: the slide's values are exact in a double.
    property real usedBytes: 0
    property real fairUse: 1
    property int days: 0
    property int used: 0
    property int limit: 0

    implicitWidth: 380
    implicitHeight: 340
    Accessible.ignored: true

    // One line that shrinks to `least` of its size before it is cut, set without the added
    // line spacing of Persian and Arabic: the slide keeps its height in every language.
    component FitLine: Item {
        id: line

        property alias text: label.text
        property alias typeStyle: label.typeStyle
        property alias numeric: label.numeric
        property alias weight: label.weight
        property alias color: label.color
        property real least: 0.6
        readonly property real fit: label.implicitWidth > 0
                                    ? Math.max(least, Math.min(1, width / label.implicitWidth)) : 1

        width: parent.width
        height: label.height * fit

        VxFontText {
            maxTypeSize: Design.TypeSize.large
            id: label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: line.width / line.fit
            scale: line.fit
            transformOrigin: L.rightToLeft ? Item.Right : Item.Left
            weight: Font.Bold
            color: P.text
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.verticalCenter: parent.verticalCenter

        FitLine {
            objectName: "headline"
            text: L.t("home.plan.unlimited")
            typeStyle: "timer"
            numeric: false
        }

        Item { width: 1; height: 14 }

        Rectangle {
            objectName: "track"
            width: parent.width
            height: Look.signal ? 3 : 10
            radius: Look.signal ? 1.5 : 5
            color: Look.signal ? P.borderStrong : P.surfaceAlt

            Rectangle {
                objectName: "bar"
                anchors.left: parent.left
                height: parent.height
                width: OnboardingSlides.barWidth(root.usedBytes, root.fairUse, parent.width)
                radius: parent.radius
                color: Look.signal ? P.text : P.accent
            }
        }

        Item { width: 1; height: 10 }

        FitLine {
            text: L.t("home.fairUse.meter", { used: L.bytes(root.usedBytes, false),
                                             fairUse: L.bytes(root.fairUse, true) })
            typeStyle: "callout"
            numeric: Look.signal
            weight: -1
            color: P.textSecondary
            least: 0.8
        }

        Item { width: 1; height: 28 }

        Rectangle {
            width: parent.width
            height: 1
            color: P.border
        }

        Item { width: 1; height: 24 }

        Row {
            width: parent.width
            spacing: 16
            readonly property real half: (width - spacing) / 2

            Column {
                width: parent.half
                spacing: 4

                FitLine {
                    objectName: "days"
                    text: L.plural("unit.days", root.days)
                    typeStyle: "title1"
                    numeric: Look.signal
                }
                FitLine {
                    objectName: "renews"
                    text: L.t("plan.renewsOn", { date: L.date(OnboardingSlides.renewal(root.days), false) })
                    typeStyle: "callout"
                    weight: -1
                    color: P.textSecondary
                    least: 0.8
                }
            }

            Column {
                width: parent.half
                spacing: 8

                FitLine {
                    objectName: "slotsText"
                    text: L.t("onboarding.slide3.slots", { used: L.num(root.used, 0, true),
                                                          limit: L.num(root.limit, 0, true) })
                    typeStyle: "title1"
                    numeric: Look.signal
                }
                Item {
                    width: parent.width
                    height: root.limit > 0 ? 14 : 0

                    Row {
                        objectName: "slots"
                        anchors.left: parent.left
                        spacing: 6

                        Repeater {
                            model: OnboardingSlides.slotCount(root.limit)
                            Rectangle {
                                required property int index
                                readonly property bool filled: OnboardingSlides.slotFilled(index, root.used)
                                width: 14
                                height: 14
                                radius: Look.signal ? 2 : 4
                                color: filled ? P.accent : "transparent"
                                border.width: filled ? 0 : 2
                                border.color: P.textTertiary
                            }
                        }
                    }
                }
                FitLine {
                    text: L.t("onboarding.slide3.devices")
                    typeStyle: "callout"
                    weight: -1
                    color: P.textSecondary
                    least: 0.8
                }
            }
        }
    }
}
