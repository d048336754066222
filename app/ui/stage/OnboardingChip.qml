// The chip shape of the code step and the slide art: a capsule in the pulse look, a
// rectangle with corners of 3 in the signal look. The caller colours it.
import QtQuick
import Tolvo.Design
import Tolvo.Ui

Rectangle {
    radius: Look.signal ? 3 : height / 2
}
