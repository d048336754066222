// The frame of the update and what's-new sheets: the surface with the design's corners and top
// border, the illustration's clock, and the sheet's content and buttons. A change of look
// builds the content anew, its rises and illustration again.
import QtQuick
import Tolvo.Design
import Tolvo.Illustration
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Rectangle {
    id: root

    property bool whatsNew: false
    readonly property alias layout: layout
    readonly property var look: layout.frameLook(SystemTraits.dark)

    color: P.surface
    radius: look.radius

    UpdateLayout {
        id: layout
        model: AppModel
        kind: root.whatsNew ? "whatsNew" : "update"
    }

    Component.onCompleted: layout.appeared()
    Component.onDestruction: layout.disappeared()

    // The top border runs along the top edge and down the two top corners.
    Item {
        objectName: "topBorder"
        visible: root.look.border !== ""
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.radius
        clip: true

        Rectangle {
            width: parent.width
            height: 3 * root.radius
            radius: root.radius
            color: "transparent"
            border.width: 1
            border.color: root.look.border !== "" ? P[root.look.border] : "transparent"
        }
    }

    Loader {
        objectName: "layout"
        anchors.fill: parent
        sourceComponent: body

        property string design: layout.design
        onDesignChanged: {
            active = false
            active = true
        }
    }

    Component {
        id: body

        Item {
            id: page

            readonly property bool instrument: layout.design === "I"
            readonly property real side: instrument ? 24 : 20
            readonly property var t: layout.timings

            // The title and the body, placed by the header of each design.
            component TitleText: Rise {
                width: parent.width
                height: implicitHeight
                delay: page.t.title
                dur: page.t.dur
                UText {
                    objectName: "title"
                    width: parent.width
                    text: layout.title
                    base: layout.titleStyle.size
                    weight: layout.titleStyle.weight
                    line: 28
                    rtlLine: layout.titleStyle.rtlLine
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
            }
            component BodyText: Rise {
                visible: !root.whatsNew
                width: parent.width
                height: visible ? implicitHeight : 0
                delay: page.t.body
                dur: page.t.dur
                // Plain text with the version set in the look's monospaced face: nothing in
                // it is read as markup.
                TextEdit {
                    id: bodyText
                    objectName: "body"
                    readonly property var sentence: root.whatsNew
                        ? ({ text: "", start: -1, length: 0 })
                        : UpdateTexts.versionSentence("update.available.body", layout.newVersion)
                    width: parent.width
                    text: sentence.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: false
                    activeFocusOnPress: false
                    wrapMode: TextEdit.Wrap
                    color: P.textSecondary
                    font: (UType.revision, UType.font(15, Font.Normal, false))
                    // Mirrored to the right in Persian and Arabic with the layout.
                    horizontalAlignment: TextEdit.AlignLeft
                    onTextChanged: versionRun.apply()
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text

                    FontMetrics {
                        id: bodyMetrics
                        font: bodyText.font
                    }
                    TextRun {
                        id: versionRun
                        objectName: "versionRun"
                        document: bodyText.textDocument
                        start: bodyText.sentence.start
                        length: bodyText.sentence.length
                        // The version keeps its 14 points at every text size.
                        font: (Typography.revision, Typography.fixedFont(14, Font.Normal, true))
                        // Lines of 21 points (the language's own in Persian and Arabic).
                        lineHeight: (UType.revision, bodyMetrics.height
                                     + UType.lineSpacing(15, 21, 0, false))
                    }
                }
            }

            Flickable {
                id: scroll
                objectName: "scroll"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: buttons.top
                clip: true
                contentWidth: width
                contentHeight: content.implicitHeight + 10
                boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds
                                                       : Flickable.StopAtBounds

                Column {
                    id: content
                    objectName: "content"
                    x: page.side
                    y: 10
                    width: scroll.width - 2 * page.side

                    // Header, instrument: the tile row, then the small strip.
                    Item {
                        visible: page.instrument
                        width: 1
                        height: 20
                    }
                    TileRow {
                        visible: page.instrument
                        width: parent.width
                        updateStart: layout.start
                        TitleText {}
                        BodyText {}
                    }
                    Item {
                        width: 1
                        height: 16
                    }
                    Rise {
                        objectName: "hero"
                        width: parent.width
                        height: implicitHeight
                        delay: Math.max(0, page.t.illustration)
                        dur: page.t.dur
                        shown: page.instrument

                        UpdateHero {
                            width: parent.width
                            height: implicitHeight
                            design: layout.design
                            small: true
                            oldVersion: layout.oldVersion
                            newVersion: layout.newVersion
                            updateStart: layout.start
                            updateArrived: layout.arrived
                        }
                    }
                    // Header, isometric: the texts under the illustration.
                    Item {
                        visible: !page.instrument
                        width: 1
                        height: 18
                    }
                    TitleText {
                        visible: !page.instrument
                    }
                    Item {
                        visible: !page.instrument && !root.whatsNew
                        width: 1
                        height: 4
                    }
                    BodyText {
                        visible: !page.instrument && !root.whatsNew
                    }

                    Item {
                        visible: layout.hasDeadline
                        width: 1
                        height: 14
                    }
                    Rise {
                        objectName: "deadline"
                        visible: layout.hasDeadline
                        width: parent.width
                        height: visible ? implicitHeight : 0
                        delay: page.t.deadline
                        dur: page.t.dur

                        Deadline {
                            width: parent.width
                            design: layout.design
                            date: layout.deadline
                            updateStart: layout.start
                        }
                    }

                    Item {
                        visible: layout.notes.length > 0
                        width: 1
                        height: 18
                    }
                    UpdateNotes {
                        width: parent.width
                        design: layout.design
                        notes: layout.notes
                        sheet: true
                        heading: !root.whatsNew
                        rows: [page.t.firstRow, page.t.rowStep]
                        headDelay: page.t.headDelay
                        dur: page.t.dur
                        mark: page.instrument ? 3.5 : 0.76
                        updateStart: layout.start
                    }
                }
            }

            Column {
                id: buttons
                objectName: "buttons"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: page.side
                anchors.rightMargin: page.side
                anchors.bottomMargin: page.instrument ? 28 : 24
                topPadding: page.instrument ? 22 : 18

                Rise {
                    width: parent.width
                    height: implicitHeight
                    delay: layout.primaryDelay
                    dur: page.t.dur

                    UpdatePrimary {
                        objectName: "primary"
                        width: parent.width
                        title: root.whatsNew ? L.t("common.ok") : ""
                        onTriggered: if (root.whatsNew) layout.ok()
                    }
                }
                Item {
                    visible: !root.whatsNew
                    width: 1
                    height: 8
                }
                Rise {
                    visible: !root.whatsNew
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    delay: layout.secondaryDelay
                    dur: page.t.dur

                    UpdateSecondary {
                        objectName: "later"
                        width: parent.width
                        design: layout.design
                        title: L.t("update.action.later")
                        onClicked: layout.later()
                    }
                }
            }
        }
    }
}
