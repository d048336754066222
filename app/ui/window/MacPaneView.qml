// One pane's content in the settings window, by the pane's raw value. The pane views read
// what they need themselves; each starts in its initial state whenever this view is made.
import QtQuick
import Tolvo.Ui

Loader {
    id: root

    property string pane

    sourceComponent: {
        switch (pane) {
        case "general": return general
        case "connection": return connection
        case "plan": return plan
        case "devices": return devices
        case "shield": return shield
        case "account": return account
        case "about": return about
        }
        return null
    }

    Component { id: general; GeneralPane {} }
    Component { id: connection; ConnectionPane {} }
    Component { id: plan; PlanView {} }
    Component { id: devices; DevicesView {} }
    Component { id: shield; ShieldView {} }
    Component { id: account; AccountPane {} }
    Component { id: about; AboutView {} }
}
