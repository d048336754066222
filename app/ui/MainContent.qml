// What fills the main window, chosen by its frame: the update-required screen, the home
// layout or the stage screen. A change of stage cross-fades the old content into the
// new.
import QtQuick
import Tolvo.Design
import Tolvo.Model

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
        incoming.sourceComponent = pick()
        front = !front
        if (fade) {
            incoming.opacity = 0
            fader.incoming = incoming
            fader.outgoing = outgoing
            fader.restart()
        } else {
            incoming.opacity = 1
            outgoing.sourceComponent = null
        }
    }

    // Ends a cross-fade: the new content in full, the old one gone.
    function settle() {
        if (fader.outgoing) {
            fader.outgoing.sourceComponent = null
            fader.outgoing.opacity = 1
        }
        if (fader.incoming)
            fader.incoming.opacity = 1
        fader.incoming = null
        fader.outgoing = null
    }

    Component.onCompleted: {
        shownStage = frame.stage
        first.sourceComponent = pick()
        ready = true
    }

    function pick() {
        switch (frame.content) {
        case "updateRequired": return gate
        case "home": return home
        }
        return stageView
    }

    Loader {
        id: first
        objectName: "contentA"
        anchors.fill: parent
    }

    Loader {
        id: second
        objectName: "contentB"
        anchors.fill: parent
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

    Component {
        id: gate
        UpdateRequiredView {
            osTooOld: root.frame.osTooOld
            Environment.motionPaused: !AppModel.active
        }
    }
    Component {
        id: home
        MacMain {}
    }
    Component {
        id: stageView
        MacStageView {
            stage: root.frame.stage
        }
    }
}
