// The connection details sheet: the place, the live rates and time, this session's totals,
// the tunnel address with its copy action, and a footer with the estimate note and the
// disconnect button. The content scrolls above the footer only when it does not fit.
// Every text and action is DetailsSheetState's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Home
import Tolvo.Ui

Rectangle {
    id: root

    // The application model; a test may hand the state a fixture's instead.
    property var model: null
    readonly property real tileRadius: sheetState.tileRadius(Look.style)
    readonly property bool stacked: sheetState.tileStacked(SystemTraits.typeSize)

    implicitWidth: 480
    implicitHeight: 640
    color: P.surface
    radius: sheetState.sheetRadius(Look.style)

    DetailsSheetState {
        id: sheetState
        objectName: "detailsState"
        model: root.model ?? null
    }

    // A live figure: its label over its value, each on one line, shrinking (to 80% and
    // 70%) before it is cut. Cells side by side share the width equally.
    component DetailsCell: Item {
        id: cell
        property string label
        property string value

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: cellLabel.implicitHeight + 2 + cellValue.implicitHeight
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " " + value

        VxText {
            id: cellLabel
            readonly property real fit: implicitWidth > 0 ? Math.max(0.8, Math.min(1, cell.width / implicitWidth)) : 1
            anchors.left: parent.left
            width: cell.width / fit
            scale: fit
            transformOrigin: L.rightToLeft ? Item.TopRight : Item.TopLeft
            // The leading edge in either direction, whatever the text's own.
            horizontalAlignment: Text.AlignLeft
            text: cell.label
            typeStyle: "footnote"
            color: P.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        VxFontText {
            id: cellValue
            objectName: "value"
            readonly property real fit: implicitWidth > 0 ? Math.max(0.7, Math.min(1, cell.width / implicitWidth)) : 1
            anchors.left: parent.left
            y: cellLabel.implicitHeight + 2
            width: cell.width / fit
            scale: fit
            transformOrigin: L.rightToLeft ? Item.TopRight : Item.TopLeft
            horizontalAlignment: Text.AlignLeft
            text: cell.value
            typeStyle: "headline"
            weight: Font.DemiBold
            numeric: true
            color: P.text
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }

    // A total: its label and value on one line at least 44 high, a rule below unless last.
    component DetailsRow: Item {
        id: row
        property string label
        property string value
        property bool strong: false
        property bool last: false

        Layout.fillWidth: true
        implicitHeight: body.height + (last ? 0 : 1)
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " " + value

        Item {
            id: body
            width: parent.width
            height: Math.max(44, rowLabel.implicitHeight + 8, rowValue.implicitHeight + 8)

            VxText {
                id: rowLabel
                objectName: "label"
                anchors.left: parent.left
                anchors.right: rowValue.left
                // 12 apart, and at least 8 of room between them.
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignLeft
                text: row.label
                typeStyle: "callout"
                weight: row.strong ? Font.DemiBold : -1
                color: P.text
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            VxText {
                id: rowValue
                objectName: "value"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.value
                typeStyle: "callout"
                weight: Font.DemiBold
                numeric: true
                color: P.text
                Accessible.ignored: true
            }
        }
        Rectangle {
            objectName: "rule"
            visible: !row.last
            anchors.top: body.bottom
            width: parent.width
            height: 1
            color: P.border
        }
    }

    Flickable {
        id: flick
        objectName: "detailsScroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        // 20 above the content and 12 below it.
        contentHeight: content.height + 32
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: flick.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: content
            objectName: "detailsContent"
            x: (flick.width - width) / 2
            width: Math.min(480, flick.width) - 40
            y: 20
            spacing: 16

            // ---- Header ----
            RowLayout {
                objectName: "header"
                Layout.fillWidth: true
                spacing: 14

                FlagView {
                    objectName: "flag"
                    visible: sheetState.hasResult
                    code: sheetState.countryCode
                    size: 40
                    Layout.alignment: Qt.AlignVCenter
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2

                    VxText {
                        objectName: "heading"
                        Layout.fillWidth: true
                        text: sheetState.hasResult ? sheetState.city : sheetState.title
                        typeStyle: "title2"
                        weight: Font.DemiBold
                        color: P.text
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    VxText {
                        objectName: "placeLine"
                        visible: sheetState.hasResult
                        Layout.fillWidth: true
                        text: sheetState.placeLine
                        typeStyle: "callout"
                        color: P.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
                Rectangle {
                    objectName: "closeButton"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.leftMargin: 8 - parent.spacing
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 22
                    color: P.surfaceAlt
                    Accessible.role: Accessible.Button
                    Accessible.name: L.t("common.close")
                    Accessible.onPressAction: sheetState.close()

                    Symbol {
                        anchors.centerIn: parent
                        symbol: "xmark"
                        size: 14
                        color: P.text
                    }
                    TapHandler {
                        onTapped: sheetState.close()
                    }
                }
            }

            // ---- Live tile ----
            Rectangle {
                objectName: "liveTile"
                visible: sheetState.hasResult
                Layout.fillWidth: true
                implicitHeight: Math.max(68, cells.implicitHeight + 24)
                radius: root.tileRadius
                color: P.surfaceAlt

                // One arrangement whose kind changes, so the cells keep their identity.
                GridLayout {
                    id: cells
                    objectName: "cells"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    flow: root.stacked ? GridLayout.TopToBottom : GridLayout.LeftToRight
                    rows: root.stacked ? 3 : 1
                    columns: root.stacked ? 1 : 5
                    rowSpacing: 8
                    columnSpacing: 12

                    DetailsCell {
                        objectName: "downCell"
                        label: L.t("home.stats.down")
                        value: sheetState.downRate
                    }
                    Rectangle {
                        objectName: "divider"
                        visible: !root.stacked
                        implicitWidth: 1
                        implicitHeight: 36
                        color: P.border
                    }
                    DetailsCell {
                        objectName: "upCell"
                        label: L.t("home.stats.up")
                        value: sheetState.upRate
                    }
                    Rectangle {
                        objectName: "divider"
                        visible: !root.stacked
                        implicitWidth: 1
                        implicitHeight: 36
                        color: P.border
                    }
                    DetailsCell {
                        objectName: "durationCell"
                        label: L.t("details.duration")
                        value: sheetState.duration
                    }
                }
            }

            // ---- This session ----
            ColumnLayout {
                objectName: "session"
                Layout.fillWidth: true
                spacing: 4

                VxFontText {
                    Layout.fillWidth: true
                    text: L.t("details.thisSession")
                    typeStyle: "footnote"
                    weight: Font.DemiBold
                    color: P.textSecondary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    DetailsRow {
                        objectName: "downloadedRow"
                        label: L.t("details.downloaded")
                        value: sheetState.downloaded
                    }
                    DetailsRow {
                        objectName: "uploadedRow"
                        label: L.t("details.uploaded")
                        value: sheetState.uploaded
                    }
                    DetailsRow {
                        objectName: "totalRow"
                        label: L.t("home.stats.sessionData")
                        value: sheetState.sessionData
                        strong: true
                        last: true
                    }
                }
            }

            // ---- Tunnel address ----
            ColumnLayout {
                objectName: "tunnel"
                visible: sheetState.hasTunnel
                Layout.fillWidth: true
                spacing: 0

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: P.border
                }
                // Side by side while all three fit; at large text sizes each goes on a
                // line of its own.
                GridLayout {
                    id: tunnelRow
                    readonly property bool fits: tunnelLabel.implicitWidth + 8 + address.implicitWidth
                        + 8 + copyButton.implicitWidth <= width
                    Layout.fillWidth: true
                    Layout.minimumHeight: 44
                    columns: fits ? 3 : 1
                    columnSpacing: 8
                    rowSpacing: 0

                    VxText {
                        id: tunnelLabel
                        Layout.fillWidth: true
                        Layout.topMargin: tunnelRow.fits ? 0 : 8
                        text: L.t("details.tunnelAddress")
                        typeStyle: "callout"
                        color: P.text
                        wrapMode: Text.Wrap
                    }
                    VxFontText {
                        id: address
                        objectName: "address"
                        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                        Layout.fillWidth: !tunnelRow.fits
                        // An address longer than the line breaks anywhere.
                        wrapMode: Text.WrapAnywhere
                        horizontalAlignment: Text.AlignLeft
                        text: sheetState.addressShown
                        typeStyle: "callout"
                        weight: Font.DemiBold
                        mono: true
                        color: P.text

                        // A held press copies; it ends on release or on a move of more
                        // than the slop.
                        MouseArea {
                            objectName: "addressPress"
                            anchors.fill: parent
                            onPressed: (mouse) => sheetState.pressBegan(mouse.x, mouse.y)
                            onPositionChanged: (mouse) => sheetState.pressMoved(mouse.x, mouse.y)
                            onReleased: sheetState.pressEnded()
                            onCanceled: sheetState.pressEnded()
                        }
                    }
                    Item {
                        id: copyButton
                        objectName: "copyButton"
                        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                        implicitWidth: copyLabel.implicitWidth + 20
                        implicitHeight: 44
                        Accessible.role: Accessible.Button
                        Accessible.name: L.t("details.copyAddress")
                        Accessible.onPressAction: sheetState.copy()

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: Math.max(30, copyLabel.implicitHeight)
                            radius: height / 2
                            color: P.surfaceAlt
                        }
                        Row {
                            id: copyLabel
                            anchors.centerIn: parent
                            spacing: 5
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "doc.on.doc"
                                size: 12
                                color: P.text
                            }
                            VxFontText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: L.t("common.copy")
                                typeStyle: "footnote"
                                weight: Font.DemiBold
                                color: P.text
                                Accessible.ignored: true
                            }
                        }
                        TapHandler {
                            onTapped: sheetState.copy()
                        }
                    }
                }
            }
        }
    }

    // ---- Footer ----
    Rectangle {
        id: footer
        objectName: "footer"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: footerColumn.implicitHeight + 18
        color: P.surface
        radius: root.radius

        // Square corners at the top, where it meets the content.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.height / 2
            color: P.surface
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: P.border
        }

        ColumnLayout {
            id: footerColumn
            x: (parent.width - width) / 2
            y: 10
            width: Math.min(480, parent.width) - 40
            spacing: 12

            VxText {
                objectName: "estimate"
                Layout.fillWidth: true
                text: L.t("details.estimate")
                typeStyle: "footnote"
                color: P.textSecondary
                wrapMode: Text.Wrap
            }
            HomePress {
                objectName: "disconnectButton"
                Layout.fillWidth: true
                implicitHeight: Math.max(50, disconnectLabel.implicitHeight + 16)
                Accessible.name: disconnectLabel.text
                onClicked: sheetState.disconnectNow()

                background: Rectangle {
                    radius: root.tileRadius
                    color: P.dangerSoft
                }
                contentItem: Item {
                    VxFontText {
                        id: disconnectLabel
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 16)
                        horizontalAlignment: Text.AlignHCenter
                        text: L.t("details.disconnect")
                        typeStyle: "headline"
                        weight: Font.DemiBold
                        color: P.dangerText
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
