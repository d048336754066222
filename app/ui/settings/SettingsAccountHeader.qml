// The card at the top of the settings list: the initial badge, the e-mail (left to right in
// every language) and the plan with its status pill; under it the plan's headline, segments
// and meters (or why the plan does not serve), the renewal or end date and the devices, and
// the link to the plan and usage dashboard. Without a plan, a short message and the link.
// It keeps nothing of its own: everything follows the model, the look and the language.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

SettingsCard {
    id: root

    readonly property alias header: header
    readonly property bool factsColumn: header.factsColumn(SystemTraits.typeSize)

    dashed: false

    SettingsHeader {
        id: header
        model: AppModel
    }

    Item {
        Layout.fillWidth: true
        implicitWidth: body.implicitWidth + 32
        implicitHeight: body.implicitHeight + 32

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 0

            // Who is signed in.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Item {
                    objectName: "avatar"
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    Layout.alignment: Qt.AlignVCenter
                    // A letter badge reads the same in every direction.
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    Accessible.ignored: true

                    Rectangle {
                        objectName: "ring"
                        visible: !Look.signal
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        border.color: P.border
                        border.width: 1
                    }
                    Rectangle {
                        objectName: "badge"
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        radius: Look.signal ? 6 : 20
                        color: P.accentSoft
                        border.color: Look.signal ? P.accentLine : "transparent"
                        border.width: Look.signal ? 1 : 0
                    }
                    VxFontText {
                        objectName: "initial"
                        anchors.centerIn: parent
                        text: header.initial
                        typeStyle: "headline"
                        weight: Font.Bold
                        mono: Look.signal
                        color: P.accentText
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 1

                    // One line that shrinks to half its size before it is cut.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: email.implicitHeight * email.fit

                        VxText {
                            id: email
                            objectName: "email"

                            readonly property real fit: Math.max(
                                0.5, Math.min(1, parent.width / Math.max(1, implicitWidth)))

                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width / fit
                            scale: fit
                            transformOrigin: L.rightToLeft ? Item.Right : Item.Left
                            text: header.email
                            typeStyle: "headline"
                            color: P.text
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }

                    // The name and the pill side by side when both fit, else one above
                    // the other.
                    Item {
                        id: planLine
                        objectName: "planLine"

                        readonly property bool hasPill: header.pill !== ""
                        readonly property bool inRow: !hasPill
                            || planName.implicitWidth + 8 + pill.implicitWidth <= width

                        Layout.fillWidth: true
                        implicitHeight: !hasPill ? planName.implicitHeight
                                        : inRow ? Math.max(planName.implicitHeight,
                                                           pill.implicitHeight)
                                                : planName.implicitHeight + 4 + pill.implicitHeight

                        VxText {
                            id: planName
                            objectName: "planName"
                            anchors.left: parent.left
                            y: planLine.inRow ? (planLine.height - height) / 2 : 0
                            text: header.planName
                            typeStyle: "footnote"
                            color: P.textSecondary
                        }
                        SettingsStatusPill {
                            id: pill
                            objectName: "pill"
                            visible: planLine.hasPill
                            anchors.left: planLine.inRow ? planName.right : parent.left
                            anchors.leftMargin: planLine.inRow ? 8 : 0
                            y: planLine.inRow ? (planLine.height - height) / 2
                                              : planName.height + 4
                            status: header.pill
                        }
                    }
                }
            }

            // The plan, while there is one.
            ColumnLayout {
                objectName: "usage"
                visible: header.planState && header.serving
                Layout.fillWidth: true
                Layout.topMargin: 18
                spacing: 10
                Accessible.role: Accessible.StaticText
                Accessible.name: [header.lead].concat(header.segments).join(", ")

                VxFontText {
                    objectName: "lead"
                    Layout.fillWidth: true
                    text: header.lead
                    typeStyle: "display"
                    weight: Look.signal ? Font.DemiBold : Font.Bold
                    color: P.text
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                PlanSegments {
                    Layout.fillWidth: true
                    segments: header.segments
                    typeStyle: "footnote"
                    color: P.textSecondary
                    Accessible.ignored: true
                }
                PlanMeterView {
                    objectName: "fair"
                    visible: !!header.fair
                    Layout.fillWidth: true
                    meter: header.fair ?? null
                    bar: true
                    typeStyle: "footnote"
                }
                PlanMeterView {
                    objectName: "stealth"
                    visible: !!header.stealth
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    meter: header.stealth ?? null
                    bar: true
                    typeStyle: "footnote"
                }
            }

            VxText {
                objectName: "notServing"
                visible: header.planState && !header.serving
                Layout.fillWidth: true
                Layout.topMargin: 18
                text: header.notServing
                typeStyle: "headline"
                color: P.dangerText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }

            // The facts: side by side with a rule between them, or a column at the
            // accessibility sizes.
            GridLayout {
                objectName: "facts"
                visible: header.planState
                Layout.fillWidth: true
                Layout.topMargin: 16
                columns: root.factsColumn ? 1 : Math.max(1, header.facts.length * 2 - 1)
                rowSpacing: 0
                columnSpacing: 0

                Repeater {
                    model: Math.max(0, header.facts.length * 2 - 1)

                    Item {
                        id: cell

                        required property int index
                        readonly property bool rule: index % 2 === 1
                        readonly property var fact: rule ? null : header.facts[index / 2]

                        Layout.fillWidth: !rule || root.factsColumn
                        Layout.fillHeight: rule && !root.factsColumn
                        Layout.preferredWidth: rule ? (root.factsColumn ? -1 : 1) : 0
                        Layout.preferredHeight: rule && root.factsColumn ? 1 : -1
                        implicitWidth: rule ? 1 : factColumn.implicitWidth
                        implicitHeight: rule ? 1 : factColumn.implicitHeight
                                                   + (root.factsColumn ? 16 : 0)
                        Accessible.role: rule ? Accessible.NoRole : Accessible.StaticText
                        Accessible.name: rule ? "" : fact.label + ", " + fact.value
                        Accessible.ignored: rule

                        Rectangle {
                            objectName: "rule"
                            visible: cell.rule
                            anchors.fill: parent
                            color: P.border
                        }

                        ColumnLayout {
                            id: factColumn
                            visible: !cell.rule
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: root.factsColumn ? parent.verticalCenter
                                                                     : undefined
                            anchors.top: root.factsColumn ? undefined : parent.top
                            anchors.leftMargin: !root.factsColumn && cell.index > 0 ? 12 : 0
                            anchors.rightMargin: root.factsColumn ? 0 : 8
                            spacing: 2

                            VxText {
                                Layout.fillWidth: true
                                text: cell.fact ? cell.fact.label : ""
                                typeStyle: "footnote"
                                numeric: Look.signal
                                color: P.textSecondary
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                                Accessible.ignored: true
                            }
                            VxText {
                                Layout.fillWidth: true
                                text: cell.fact ? cell.fact.value : ""
                                typeStyle: "body"
                                weight: Font.DemiBold
                                numeric: true
                                color: P.text
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }

            VxText {
                objectName: "noPlan"
                visible: !header.planState
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: header.noPlan
                typeStyle: "callout"
                color: P.textSecondary
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }

            SettingsButton {
                objectName: "link"
                Layout.topMargin: 16
                text: header.link
                kind: SettingsButtonStyle.Kind.secondary
                compact: false
                onClicked: header.openPlan()
            }
        }
    }
}
