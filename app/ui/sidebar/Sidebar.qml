// The location sidebar of the main window: the search box over the list of locations and
// the footer. Every decision is the controller's; this file lays out, binds and passes the
// keys on, reporting each as the controller handled it or not.
import QtQuick
import Tolvo.Design
import Tolvo.Model
import Tolvo.Sidebar
import Tolvo.Ui

Rectangle {
    id: root

    property alias controller: sidebar
    // The list's keyboard target, for the home layout's focus.
    readonly property Item list: listArea

    function focusTheSearch() {
        field.forceActiveFocus()
    }

    implicitWidth: 284
    implicitHeight: 400
    color: Look.signal ? P.surface : "transparent"

    SidebarController {
        id: sidebar
        model: AppModel
        reduceMotion: SystemTraits.reduceMotion
        onSearchFocusRequested: root.focusTheSearch()
        // After the field has taken the focus, which may select its text.
        onCaretToEndRequested: Qt.callLater(() => { field.cursorPosition = field.text.length })
        onQueryChanged: if (field.text !== query) field.text = query
        onFocusChanged: {
            if (focus === MacFocus.Value.list && !listArea.activeFocus)
                listArea.forceActiveFocus()
            else if (focus === MacFocus.Value.search && !field.activeFocus)
                root.focusTheSearch()
        }
    }

    Rectangle {
        id: box
        objectName: "searchBox"
        readonly property var face: sidebar.searchFace

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 30
        radius: face.radius
        color: P[face.fill]
        border.color: P[face.border]
        border.width: face.borderWidth

        TapHandler {
            onTapped: root.focusTheSearch()
        }

        Symbol {
            id: magnifier
            objectName: "magnifier"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            size: 12
            symbol: "magnifyingglass"
            color: P.textSecondary
        }

        TextInput {
            id: field
            objectName: "searchField"
            anchors.left: magnifier.right
            anchors.leftMargin: 6
            anchors.right: clear.visible ? clear.left : parent.right
            anchors.rightMargin: clear.visible ? 6 : box.face.trailingPadding
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            font: (Typography.revision, Typography.font("footnote", Font.Normal, false, false))
            color: P.text
            selectionColor: P.accentSoft
            selectedTextColor: P.text
            horizontalAlignment: TextInput.AlignLeft
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: L.t("picker.search.placeholder")

            onTextEdited: sidebar.query = text
            onActiveFocusChanged: {
                if (activeFocus)
                    sidebar.focus = MacFocus.Value.search
                else if (sidebar.focus === MacFocus.Value.search)
                    sidebar.focus = MacFocus.Value.none
            }
            Keys.onPressed: (event) => {
                event.accepted = sidebar.searchKey(event.key, field.inputMethodComposing)
            }

            VxFontText {
                objectName: "placeholder"
                anchors.fill: parent
                visible: field.text === "" && field.preeditText === ""
                text: L.t("picker.search.placeholder")
                typeStyle: "footnote"
                color: P.textTertiary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }

        Item {
            id: clear
            objectName: "clearButton"
            anchors.right: parent.right
            anchors.rightMargin: box.face.trailingPadding
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            visible: sidebar.query !== ""
            Accessible.role: Accessible.Button
            Accessible.name: L.t("picker.recents.clear")
            Accessible.onPressAction: sidebar.query = ""

            Symbol {
                anchors.centerIn: parent
                size: 12
                symbol: "xmark.circle.fill"
                color: P.textTertiary
            }

            TapHandler {
                onTapped: sidebar.query = ""
            }
        }
    }

    SidebarList {
        id: listArea
        objectName: "list"
        anchors.top: box.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        sidebar: root.controller

        onActiveFocusChanged: {
            if (activeFocus)
                sidebar.focus = MacFocus.Value.list
            else if (sidebar.focus === MacFocus.Value.list)
                sidebar.focus = MacFocus.Value.none
        }
    }

    SidebarFooter {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
