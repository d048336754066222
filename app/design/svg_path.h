// A reader for the small subset of SVG path data the brand artwork is drawn in.
#pragma once

#include <QPainterPath>
#include <QStringView>

namespace design {

// Absolute M, L, H, V, C and Z; numbers split by spaces, commas or a minus sign. A pair
// or group left incomplete is dropped, and so is any number that is not plainly decimal
// (a lower-case command or an exponent joins the number it touches and spoils it).
[[nodiscard]] QPainterPath parseSvgPath(QStringView data);

}  // namespace design
