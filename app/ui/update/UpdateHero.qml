// The update screens' illustration in the current design: the instrument card or strip in
// "I", sizing itself; in "H" the isometric one at its design size, shrunk as a whole where
// the width offered is smaller.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Item {
    id: root

    property string design: Look.signal ? "I" : "H"
    property bool small: false
    property string oldVersion
    property string newVersion
    property date updateStart
    property bool updateArrived: false
    property bool motionPaused: false

    readonly property bool instrument: design === "I"

    implicitWidth: instrument ? instrumentHero.implicitWidth : fit.implicitWidth
    implicitHeight: instrument ? instrumentHero.implicitHeight : fit.implicitHeight

    HeroI {
        id: instrumentHero
        visible: root.instrument
        width: root.width
        height: implicitHeight
        small: root.small
        oldVersion: root.oldVersion
        newVersion: root.newVersion
        updateStart: root.updateStart
        updateArrived: root.updateArrived
        motionPaused: root.motionPaused || !root.instrument
    }

    FitWidth {
        id: fit
        visible: !root.instrument
        width: root.width
        height: implicitHeight
        w: root.small ? 348 : 340
        h: root.small ? 164 : 341

        HeroH {
            anchors.fill: parent
            small: root.small
            oldVersion: root.oldVersion
            newVersion: root.newVersion
            updateStart: root.updateStart
            updateArrived: root.updateArrived
            motionPaused: root.motionPaused || root.instrument
        }
    }
}
