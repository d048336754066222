// A device slot's label ("Slot 2"): caption, semibold, numeric digits in the signal look.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

VxText {
    typeStyle: "caption"
    weight: Font.DemiBold
    numeric: SettingsKit.numeric(Look.style)
    color: P.textSecondary
    Accessible.ignored: true
}
