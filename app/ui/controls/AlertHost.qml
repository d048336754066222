// The main window's content with the model's alert over it: presented while the host is
// active and `AppModel.alert` is set, with the title, the body when there is one, and a
// button per action in order (one "OK" for an alert without any), destructive ones in the
// danger colours. A button runs its action and dismisses; Escape dismisses. The owner
// passes the model (`model: AppModel`) and `active` (true while no sheet is open).
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: host

    default property alias content: body.data
    property alias model: rule.model
    property alias active: rule.active
    readonly property alias presented: rule.presented

    AlertHostModel {
        id: rule
    }

    Item {
        id: body
        anchors.fill: parent
    }

    // A dimmed backdrop that takes every pointer event while the alert is up.
    Rectangle {
        id: scrim
        objectName: "alert"
        anchors.fill: parent
        visible: rule.presented
        color: Qt.rgba(0, 0, 0, SystemTraits.dark || Look.signal ? 0.5 : 0.25)
        focus: visible
        Keys.onEscapePressed: rule.dismiss()

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }

        // The card's shadow, painted: a few widening rounded rectangles, faint.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                x: card.x - (index + 1) * 2
                y: card.y - (index + 1) * 2 + 4
                width: card.width + (index + 1) * 4
                height: card.height + (index + 1) * 4
                radius: card.radius + (index + 1) * 2
                color: Qt.rgba(0, 0, 0, 0.05)
            }
        }

        Rectangle {
            id: card
            objectName: "card"
            anchors.centerIn: parent
            width: Math.min(300, parent.width - 32)
            height: column.implicitHeight + 40
            radius: Look.signal ? 8 : 14
            color: P.surface
            border.color: P.border
            Accessible.role: Accessible.AlertMessage
            Accessible.name: rule.title

            Column {
                id: column
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 8

                VxText {
                    objectName: "title"
                    width: parent.width
                    text: rule.title
                    typeStyle: "headline"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                VxText {
                    objectName: "message"
                    visible: rule.hasBody
                    width: parent.width
                    text: rule.body
                    typeStyle: "footnote"
                    color: P.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                Item {
                    width: 1
                    height: 8
                }

                Repeater {
                    model: rule.buttons

                    VxButton {
                        required property var modelData
                        required property int index

                        width: column.width
                        title: modelData.label
                        kind: modelData.destructive ? Design.ButtonKind.destructive
                                                    : Design.ButtonKind.secondary
                        onClicked: rule.choose(index)
                    }
                }
            }
        }
    }
}
