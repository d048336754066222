// The main window's content: the update-required screen while the application may not
// be used, the home layout at the home stage, the stage screens at every other stage;
// over it the model's sheet, alert and toast, all in the application's language. A
// change of language or look builds the content anew. Asks for the settings window
// whenever the model's settings route stack is not empty.
import QtQuick
import QtQuick.Templates as T
import Tolvo.App
import Tolvo.Design
import Tolvo.Frame
import Tolvo.Model
import Tolvo.Ui

Item {
    id: root

    implicitWidth: 940
    implicitHeight: 680

    MainFrame {
        id: mainFrame
        objectName: "frame"
        model: AppModel
        onOpenSettings: Commands.openSettings()
    }

    Component.onCompleted: mainFrame.appeared()

    Loader {
        id: identity
        objectName: "identity"
        anchors.fill: parent
        sourceComponent: body

        property string current: mainFrame.identity
        onCurrentChanged: {
            active = false
            active = true
        }
    }

    Component {
        id: body

        Localized {
            // One toast at a time: the sheet's own host shows it while a sheet is up.
            AppToast {
                anchors.fill: parent
                live: mainFrame.sheet === ""

                AlertHost {
                    anchors.fill: parent
                    model: AppModel
                    active: mainFrame.sheet === ""

                    MainContent {
                        anchors.fill: parent
                        frame: mainFrame
                    }
                }
            }

            T.Popup {
                id: sheet
                objectName: "sheet"
                parent: T.Overlay.overlay
                anchors.centerIn: parent
                width: mainFrame.sheetWidth
                height: mainFrame.sheetHeight
                padding: 0
                modal: true
                // So that an alert on the sheet takes Escape first.
                focus: true
                closePolicy: T.Popup.NoAutoClose
                visible: mainFrame.sheet !== ""
                readonly property real radius: (void mainFrame.sheet, mainFrame.sheetRadius(Look.style))

                background: Rectangle {
                    color: P.bg
                    radius: sheet.radius
                }
                // The window behind a sheet is dimmed and takes no clicks.
                T.Overlay.modal: Rectangle {
                    color: Qt.rgba(0, 0, 0, SystemTraits.dark || Look.signal ? 0.5 : 0.25)
                }

                contentItem: Localized {
                    objectName: "sheetRoot"
                    clip: true
                    Environment.motionPaused: !AppModel.active

                    AppToast {
                        anchors.fill: parent
                        live: mainFrame.sheet !== ""

                        AlertHost {
                            id: sheetAlert
                            anchors.fill: parent
                            model: AppModel
                            active: true

                            MacSheetClose {
                                anchors.fill: parent
                                bar: mainFrame.closeBar
                                cornerRadius: sheet.radius
                                onCloseRequested: mainFrame.closeSheet()
                                escapeEnabled: !sheetAlert.presented

                                Loader {
                                    objectName: "sheetContent"
                                    anchors.fill: parent

                                    readonly property string shown: mainFrame.sheet
                                    onShownChanged: show()
                                    Component.onCompleted: show()

                                    // Each sheet's file loads when the sheet is first shown,
                                    // not with the window. The sheet shown stays.
                                    function show() {
                                        const views = {
                                            "details": "DetailsSheet",
                                            "deviceLimit": "DeviceLimitSheet",
                                            "update": "UpdateSheet",
                                            "whatsNew": "WhatsNewSheet"
                                        }
                                        if (!views.hasOwnProperty(shown)) {
                                            source = ""
                                            return
                                        }
                                        const url = Views.url(views[shown])
                                        if (String(source) === String(url))
                                            return
                                        if (shown === "details")
                                            setSource(url, { model: AppModel })
                                        else
                                            setSource(url)
                                    }
                                }
                            }
                        }
                    }

                    // The edge over everything the sheet draws, its bar included; the
                    // update sheets draw their own.
                    Rectangle {
                        objectName: "sheetEdge"
                        visible: mainFrame.sheetEdge
                        anchors.fill: parent
                        radius: sheet.radius
                        color: "transparent"
                        border.color: P.border
                    }
                }
            }
        }
    }
}
