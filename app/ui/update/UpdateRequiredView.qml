// The screen that takes a window's whole content while the service requires an update: the
// illustration, the title, the body and the release notes over the update and contact-support
// buttons, or contact support alone when the system is too old for the release. It offers no
// way out but the update. A change of look builds it anew, its rises and illustration again.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Screens
import Tolvo.Ui

Rectangle {
    id: root

    property bool osTooOld: false

    color: P.bg

    UpdateLayout {
        id: layout
        model: AppModel
        kind: "required"
        osTooOld: root.osTooOld
    }

    Component.onCompleted: layout.appeared()

    Loader {
        id: designed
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
            readonly property bool isShort: layout.isShort(height)
            readonly property string arrangement: layout.arrangement(isShort)
            readonly property var t: layout.timings

            Item {
                anchors.fill: parent
                anchors.topMargin: page.instrument ? 56 : 48
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.bottomMargin: page.instrument ? 32 : 28

                Flickable {
                    id: scroll
                    objectName: "scroll"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: buttons.top
                    anchors.bottomMargin: 16
                    clip: true
                    contentWidth: width
                    contentHeight: Math.max(height, content.implicitHeight)
                    boundsBehavior: content.implicitHeight > height ? Flickable.DragAndOvershootBounds
                                                                    : Flickable.StopAtBounds

                    Column {
                        id: content
                        objectName: "content"
                        width: Math.min(480, scroll.width)
                        x: (scroll.width - width) / 2
                        // Short content sits in the middle in the instrument design, at the top
                        // in the isometric one.
                        y: page.instrument ? Math.max(0, (scroll.height - implicitHeight) / 2) : 0

                        // tile: the compact header beside the mast, then the small strip.
                        TileRow {
                            objectName: "tile"
                            visible: page.arrangement === "tile"
                            width: parent.width
                            updateStart: layout.start

                            Rise {
                                width: parent.width
                                height: implicitHeight
                                delay: page.t.title
                                dur: page.t.dur
                                UText {
                                    width: parent.width
                                    text: layout.title
                                    base: 22
                                    weight: Font.DemiBold
                                    line: 28
                                    wrapMode: Text.Wrap
                                    Accessible.role: Accessible.Heading
                                }
                            }
                            Rise {
                                width: parent.width
                                height: implicitHeight
                                delay: page.t.body
                                dur: page.t.dur
                                UText {
                                    width: parent.width
                                    text: layout.body
                                    base: 15
                                    color: P.textSecondary
                                    line: 21
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        Item {
                            visible: page.arrangement === "tile"
                            width: 1
                            height: 16
                        }

                        // The illustration: no rise in the card, a rise from the start in the
                        // isometric design.
                        Rise {
                            objectName: "hero"
                            width: parent.width
                            height: implicitHeight
                            delay: 0
                            dur: 0.5
                            shown: page.arrangement !== "isometric"

                            UpdateHero {
                                width: parent.width
                                height: implicitHeight
                                design: layout.design
                                small: page.arrangement === "tile" || (page.arrangement === "isometric" && page.isShort)
                                oldVersion: layout.oldVersion
                                newVersion: layout.newVersion
                                updateStart: layout.start
                                updateArrived: layout.arrived
                            }
                        }

                        Item {
                            visible: page.arrangement !== "tile"
                            width: 1
                            height: page.arrangement === "card" ? 28 : 24
                        }
                        Rise {
                            visible: page.arrangement !== "tile"
                            width: parent.width
                            height: implicitHeight
                            delay: page.t.title
                            dur: page.t.dur
                            UText {
                                objectName: "title"
                                width: parent.width
                                text: layout.title
                                base: page.arrangement === "card" ? 28 : 30
                                weight: page.arrangement === "card" ? Font.DemiBold : Font.Bold
                                line: page.arrangement === "card" ? 34 : 36
                                title: page.arrangement === "isometric"
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.Heading
                            }
                        }
                        Item {
                            visible: page.arrangement !== "tile"
                            width: 1
                            height: 8
                        }
                        Rise {
                            visible: page.arrangement !== "tile"
                            width: parent.width
                            height: implicitHeight
                            delay: page.t.body
                            dur: page.t.dur
                            UText {
                                objectName: "body"
                                width: parent.width
                                text: layout.body
                                base: 16
                                color: P.textSecondary
                                line: 23
                                wrapMode: Text.Wrap
                            }
                        }

                        Item {
                            visible: layout.notes.length > 0
                            width: 1
                            height: layout.notesSpace(page.isShort)
                        }
                        UpdateNotes {
                            width: parent.width
                            design: layout.design
                            notes: layout.notes
                            sheet: false
                            heading: true
                            rows: [page.t.firstRow, page.t.rowStep]
                            headDelay: page.t.headDelay
                            dur: page.t.dur
                            mark: layout.mark(page.isShort)
                            updateStart: layout.start
                        }
                    }
                }

                Rise {
                    id: buttons
                    objectName: "buttons"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(480, parent.width)
                    height: implicitHeight
                    delay: layout.primaryDelay
                    dur: page.t.dur

                    Column {
                        width: parent.width
                        spacing: 8

                        UpdatePrimary {
                            objectName: "primary"
                            width: parent.width
                            title: root.osTooOld ? L.t("common.contactSupport") : ""
                            onTriggered: if (root.osTooOld) layout.contactSupport()
                        }
                        UpdateSecondary {
                            objectName: "secondary"
                            visible: !root.osTooOld
                            width: parent.width
                            design: layout.design
                            title: L.t("common.contactSupport")
                            onClicked: layout.contactSupport()
                        }
                    }
                }
            }
        }
    }
}
