// QPainter as the drawings need it: opacity that multiplies, dashes and widths in points under a
// scale, and changes of transform, clip or opacity that end with their scope.
#pragma once

#include <initializer_list>

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QVector>

#include "design/typography.h"

namespace illustration::paint {

// Restores the painter's transform, clip, opacity, pen and brush when it ends.
class Saved {
 public:
  explicit Saved(QPainter& painter) : painter_(painter) { painter_.save(); }
  ~Saved() { painter_.restore(); }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;

 private:
  QPainter& painter_;
};

// QPainter's opacity replaces the current one; a drawing's nested opacities multiply.
inline void multiplyOpacity(QPainter& painter, qreal opacity) {
  painter.setOpacity(painter.opacity() * opacity);
}

// A pen whose width keeps `points` on screen in a drawing scaled by `scale`.
inline QPen pen(const QColor& color, qreal points, qreal scale = 1,
                Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin) {
  QPen result(color, points / scale, Qt::SolidLine, cap, join);
  return result;
}

// The drawings' usual stroke: round caps and joins.
inline QPen roundPen(const QColor& color, qreal points, qreal scale = 1) {
  return pen(color, points, scale, Qt::RoundCap, Qt::RoundJoin);
}

// Mirrors a drawing `width` wide about its vertical middle when the language reads right to
// left: for drawings whose meaning has a direction.
inline void mirrorForReading(QPainter& painter, qreal width, bool rightToLeft) {
  if (!rightToLeft) return;
  painter.translate(width, 0);
  painter.scale(-1, 1);
}

// Dashes given in the drawing's units (on, off, …) and the phase into them; QPainter
// measures dashes in pen widths.
inline void setDashes(QPen& pen, std::initializer_list<qreal> units, qreal phase = 0) {
  const qreal width = pen.widthF() > 0 ? pen.widthF() : 1;  // a cosmetic pen draws 1 wide
  QVector<qreal> pattern;
  pattern.reserve(static_cast<qsizetype>(units.size()));
  for (qreal u : units) pattern.push_back(u / width);
  pen.setDashPattern(pattern);
  pen.setDashOffset(phase / width);
}

// A face whose em is `units` of the drawing, whatever the resolution of the device: a point
// size is device-dependent, the drawings' sizes are not.
inline QFont fontInUnits(const QString& family, QFont::Weight weight, qreal units,
                         const QPainter& painter) {
  QFont font(family);
  font.setWeight(weight);
  design::setLogicalPixelSize(font, units,
                              painter.device() != nullptr ? painter.device()->logicalDpiY() : 72);
  return font;
}

}  // namespace illustration::paint
