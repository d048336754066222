// The round badge with a bolt that location rows show in place of a flag: on `surface` when
// it stands on a soft colour, else on `accentSoft`. Decoration.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    property real size: 24
    property bool onSoft: false

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: onSoft ? P.surface : P.accentSoft
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        symbol: "bolt.fill"
        size: 0.45 * parent.size
        color: P.accentText
    }
}
