// A toast host over the model's toast (`AppModel.toast`, empty for none). Every window
// and sheet that shows the model's toasts uses this one: the host clears the model's
// toast when its own 4 seconds end, and only while the model still holds the text it
// showed, so another host's newer toast keeps its full time. A host that is not `live`
// (a window that is not key) shows nothing and clears nothing.
import QtQuick
import Tolvo.Model
import Tolvo.Ui

ToastHost {
    id: host

    property bool live: true
    property string lastShown: ""

    message: !live || AppModel.toast === "" ? null : AppModel.toast
    onMessageChanged: {
        if (message !== null && message !== undefined)
            lastShown = message
        else if (live && AppModel.toast !== "" && AppModel.toast === lastShown)
            AppModel.toast = ""
    }
}
