// The main window; its stages come with the application model.
import QtQuick

Window {
    width: 880
    height: 600
    minimumWidth: 640
    minimumHeight: 440
    visible: true
    title: Qt.application.name
}
