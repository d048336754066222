// The settings window's content: the settings view, or, while an update is required, the
// update-required screen at 420 x 560 points. Either asks for the main window, the one
// window that presents sheets and alerts.
import QtQuick
import Tolvo.App
import Tolvo.Design
import Tolvo.Frame
import Tolvo.Model
import Tolvo.Ui

Localized {
    id: root

    implicitWidth: settingsFrame.gated ? 420 : (view.item ? view.item.implicitWidth : 0)
    implicitHeight: settingsFrame.gated ? 560 : (view.item ? view.item.implicitHeight : 0)

    SettingsFrame {
        id: settingsFrame
        objectName: "frame"
        model: AppModel
        onOpenMain: Commands.openMain()
    }

    Loader {
        id: view
        anchors.fill: parent
        focus: true
        sourceComponent: settingsFrame.gated ? gate : settings
    }

    Component {
        id: gate
        Item {
            UpdateRequiredView {
                anchors.centerIn: parent
                width: 420
                height: 560
                osTooOld: settingsFrame.osTooOld
                Environment.motionPaused: !AppModel.active
            }
        }
    }
    Component {
        id: settings
        MacSettingsView {}
    }
}
