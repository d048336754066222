// Path data in SVG notation to vector paths, cached for the whole process, and a shape that fits
// one path into a rectangle.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace illustration {

// The drawings' path strings are fixed constants; each is parsed once and then served from
// the cache. Malformed data give a partial path, never an error: numbers are taken by
// position (a missing one is 0), any letter is a command token (so "1e3" is 1, an unknown
// command and a swallowed 3), arcs are circular (rx only).
class SVG {
 public:
  SVG() = delete;

  // The path of `d` in its own units. Any thread; a hit is a copy of the first parse.
  static QPainterPath parse(const QString& d);

  // The same path written out with absolute M, L, Q, C and Z commands only, for a
  // QML PathSvg, whose own parser reads some of our data differently. Not cached.
  static QString absolute(const QString& d);
};

// One path string drawn into whatever rectangle it is given: the view box (origin (0, 0))
// scaled uniformly to fit and centred.
struct SVGShape {
  QString d;
  QSizeF vb;

  [[nodiscard]] QPainterPath path(const QRectF& rect) const;
};

}  // namespace illustration
