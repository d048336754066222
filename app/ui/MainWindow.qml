// The main window; its stages come with the application model. Without a title of its
// own it shows the application's name.
import QtQuick

Window {
    width: 880
    height: 600
    minimumWidth: 640
    minimumHeight: 440
    visible: true
}
