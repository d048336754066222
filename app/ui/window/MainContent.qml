// What fills the main window, chosen by its frame: the update-required screen, the home
// layout or the stage screen. A change of stage cross-fades the old content into the
// new.
import QtQuick
import Tolvo.App
import Tolvo.Design
import Tolvo.Model
import Tolvo.Ui

Item {
    id: root

    required property QtObject frame

    // The content shown and the stage it was chosen at.
    readonly property string key: frame.content + (frame.content === "stage" ? "/" + frame.stage : "")
    property int shownStage: -1
    property bool front: true
    property bool ready: false

    onKeyChanged: {
        if (!ready)
            return
        if (fader.running) {
            fader.stop()
            settle()
        }
        const fade = frame.stage !== shownStage
        shownStage = frame.stage
        const incoming = front ? second : first
        const outgoing = front ? first : second
        show(incoming)
        front = !front
        if (fade) {
            incoming.opacity = 0
            fader.incoming = incoming
            fader.outgoing = outgoing
            fader.restart()
        } else {
            incoming.opacity = 1
            clear(outgoing)
        }
    }

    // Ends a cross-fade: the new content in full, the old one gone.
    function settle() {
        if (fader.outgoing) {
            clear(fader.outgoing)
            fader.outgoing.opacity = 1
        }
        if (fader.incoming)
            fader.incoming.opacity = 1
        fader.incoming = null
        fader.outgoing = null
    }

    Component.onCompleted: {
        shownStage = frame.stage
        show(first)
        ready = true
    }

    // Loads the content the frame chooses into `loader`. Each content's file loads when it
    // is first shown, so that a start at one content does not wait for the types of the
    // others.
    function show(loader) {
        loader.gate = frame.content === "updateRequired"
        if (loader.gate)
            loader.setSource(Views.url("UpdateRequiredView"),
                             { osTooOld: Qt.binding(function () { return root.frame.osTooOld }) })
        else if (frame.content === "home")
            loader.setSource(Views.url("MacMain"))
        else
            loader.setSource(Views.url("MacStageView"),
                             { stage: Qt.binding(function () { return root.frame.stage }) })
    }

    function clear(loader) {
        loader.source = ""
        loader.gate = false
    }

    Loader {
        id: first
        objectName: "contentA"
        anchors.fill: parent
        // Holds the update-required screen, whose motion stops while the application is
        // inactive; other content inherits.
        property bool gate: false
        Environment.motionPaused: gate ? !AppModel.active : undefined
    }

    Loader {
        id: second
        objectName: "contentB"
        anchors.fill: parent
        property bool gate: false
        Environment.motionPaused: gate ? !AppModel.active : undefined
    }

    ParallelAnimation {
        id: fader
        property Item incoming
        property Item outgoing
        NumberAnimation {
            target: fader.incoming
            property: "opacity"
            to: 1
            duration: Tokens.vxBase.duration
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: fader.outgoing
            property: "opacity"
            to: 0
            duration: Tokens.vxBase.duration
            easing.type: Easing.InOutQuad
        }
        onFinished: root.settle()
    }
}
