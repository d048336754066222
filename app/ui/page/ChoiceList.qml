// A single-choice page: the options as cards with the radio mark leading as soon as one has a
// `body`, else as rows of one card with the mark trailing; the footer 12 under the list, then
// `more`. It does nothing itself: a click on any option, the selected one too, emits `pick`
// with its id, and the mark follows whatever `selected` the caller passes.
import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui

SettingsScreen {
    id: root

    // The page's title, already localised, for the navigation that shows the page.
    property string title
    // The options in display order: objects { id, title, body } (ids distinct, texts
    // already localised, `body` left out or null for none).
    property var options: []
    // The id of the current choice; an id no option has marks none.
    property string selected
    // A note under the list, or undefined for none.
    property var footer
    // Further content under the note.
    property alias more: moreColumn.data
    readonly property bool cards: SettingsKit.choiceCards(options)

    signal pick(string id)

    component Radio: Item {
        id: radio

        property bool on: false
        readonly property var face: SettingsKit.radio(Look.style, on)

        implicitWidth: face.diameter
        implicitHeight: face.diameter
        Accessible.ignored: true

        OutlinedShape {
            objectName: "ring"
            anchors.fill: parent
            radius: width / 2
            outline: P[radio.face.ring]
            outlineWidth: radio.face.ringWidth
        }
        Rectangle {
            objectName: "dot"
            visible: radio.face.dot !== ""
            anchors.centerIn: parent
            width: radio.face.dotDiameter
            height: width
            radius: width / 2
            color: P[radio.face.dot] ?? "transparent"
        }
    }

    ColumnLayout {
        objectName: "list"
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            objectName: "cards"
            visible: root.cards
            Layout.fillWidth: true
            spacing: 12

            Repeater {
                model: root.cards ? root.options : []

                delegate: SettingsPressButton {
                    id: cardButton

                    required property var modelData
                    readonly property bool chosen: SettingsKit.selected(modelData.id, root.selected)
                    readonly property var face: SettingsKit.choiceCard(Look.style, chosen)
                    readonly property bool hasBody: modelData.body !== undefined
                                                    && modelData.body !== null

                    objectName: "option." + modelData.id
                    radius: face.radius
                    text: modelData.title
                    Accessible.selectable: true
                    Accessible.selected: chosen
                    onClicked: root.pick(modelData.id)

                    contentItem: Item {
                        implicitWidth: 16 + mark.implicitWidth + 12 + cardTexts.implicitWidth + 16
                        implicitHeight: Math.max(64, 14 + Math.max(mark.implicitHeight,
                                                                   cardTexts.implicitHeight) + 14)

                        SettingsShape {
                            anchors.fill: parent
                            face: cardButton.face
                        }
                        Radio {
                            id: mark
                            objectName: "radio"
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            on: cardButton.chosen
                        }
                        Column {
                            id: cardTexts
                            anchors.left: mark.right
                            anchors.right: parent.right
                            anchors.leftMargin: 12
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2

                            VxText {
                                width: parent.width
                                text: cardButton.modelData.title
                                typeStyle: "headline"
                                weight: Font.DemiBold
                                color: P.text
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                                Accessible.ignored: true
                            }
                            VxText {
                                visible: cardButton.hasBody
                                width: parent.width
                                text: cardButton.hasBody ? cardButton.modelData.body : ""
                                typeStyle: "footnote"
                                weight: Font.Normal
                                color: P.textSecondary
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }

        SettingsCard {
            objectName: "rows"
            visible: !root.cards
            dashed: false

            Repeater {
                model: root.cards ? [] : root.options

                delegate: SettingsPressButton {
                    id: rowButton

                    required property var modelData
                    required property int index
                    readonly property bool chosen: SettingsKit.selected(modelData.id, root.selected)

                    objectName: "option." + modelData.id
                    text: modelData.title
                    Accessible.selectable: true
                    Accessible.selected: chosen
                    onClicked: root.pick(modelData.id)

                    contentItem: SettingsRow {
                        icon: ""
                        title: rowButton.modelData.title
                        subtitle: undefined
                        value: undefined
                        valueNumeric: false
                        color: P.text
                        last: rowButton.index === root.options.length - 1
                        textHidden: false

                        Radio {
                            objectName: "radio"
                            on: rowButton.chosen
                        }
                    }
                }
            }
        }

        VxText {
            objectName: "footer"
            visible: root.footer !== undefined && root.footer !== null
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: visible ? root.footer : ""
            typeStyle: "footnote"
            weight: Font.Normal
            color: P.textSecondary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }

    ColumnLayout {
        id: moreColumn
        objectName: "more"
        visible: children.length > 0
        Layout.fillWidth: true
        spacing: 0
    }
}
