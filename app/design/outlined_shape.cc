/*
 * Paints a rounded rectangle's fill and then an outline that stays inside the item's bounds. To do
 * so, paint asks outlinePath for a rectangle and radius, with no width for the fill and with the
 * outline's width for the line, and hands both to roundedRectPath for the curve. The setters share
 * assign, which schedules a repaint only when a value really differs.
 */
#include "design/outlined_shape.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace design {

OutlinePath outlinePath(const QRectF& bounds, double radius, double width) {
  const double half = std::max(width, 0.0) / 2;
  // Limiting the radius before the inset lets an infinite one work: for 100 by 40 bounds and width
  // 2, corner is 20, the rectangle becomes 98 by 38 and the radius 19, still half the shorter
  // side.
  const double corner = std::min(radius, std::min(bounds.width(), bounds.height()) / 2);
  return {bounds.adjusted(half, half, -half, -half), std::max(corner - half, 0.0)};
}

QPainterPath roundedRectPath(const QRectF& r, double radius, int corners) {
  QPainterPath path;
  const double c = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (c <= 0 || (corners & kAllCorners) == kAllCorners) {
    path.addRoundedRect(r, c, c);
    return path;
  }
  const auto round = [&](Qt::Corner corner) { return (corners & (1 << corner)) != 0; };
  const double tl = round(Qt::TopLeftCorner) ? c : 0, tr = round(Qt::TopRightCorner) ? c : 0;
  const double bl = round(Qt::BottomLeftCorner) ? c : 0;
  const double br = round(Qt::BottomRightCorner) ? c : 0;
  // The path runs clockwise from the top edge. Qt measures angles counter-clockwise from three
  // o'clock, hence the sweeps of -90, and arcTo takes the whole ellipse's box, hence sides of
  // twice the radius. A square corner has radius 0, so its two lines meet at the corner itself.
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  if (tr > 0) path.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  if (br > 0) path.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) path.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  if (tl > 0) path.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
  path.closeSubpath();
  return path;
}

OutlinedShape::OutlinedShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setOpaquePainting(false);
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

template <class T>
void OutlinedShape::assign(T& field, const T& value) {
  if (field == value) return;
  field = value;
  update();
  Q_EMIT changed();
}

void OutlinedShape::setFill(const QColor& color) { assign(fill_, color); }
void OutlinedShape::setOutline(const QColor& color) { assign(outline_, color); }
void OutlinedShape::setOutlineWidth(double width) { assign(outlineWidth_, width); }
void OutlinedShape::setDash(const QList<double>& dash) { assign(dash_, dash); }
void OutlinedShape::setRadius(double radius) { assign(radius_, radius); }
void OutlinedShape::setCorners(int corners) { assign(corners_, corners); }

void OutlinedShape::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds(QPointF(0, 0), size());
  if (fill_.alpha() > 0) {
    const OutlinePath whole = outlinePath(bounds, radius_, 0);
    painter->fillPath(roundedRectPath(whole.rect, whole.radius, corners_), fill_);
  }
  // Returning here also keeps the dash division by the width below from meeting zero.
  if (outlineWidth_ <= 0 || outline_.alpha() == 0) return;
  QPen pen(outline_, outlineWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  if (!dash_.isEmpty()) {
    // A pen's pattern counts in line widths; ours counts in points.
    QList<qreal> pattern;
    for (const double length : dash_) pattern.push_back(length / outlineWidth_);
    // QPen expects on and off lengths in pairs, so an odd list is repeated: a single dash of 4 at
    // width 2 becomes 2, 2.
    if (pattern.size() % 2 != 0) pattern.append(pattern);
    pen.setDashPattern(pattern);
  }
  const OutlinePath inside = outlinePath(bounds, radius_, outlineWidth_);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(roundedRectPath(inside.rect, inside.radius, corners_));
}

}  // namespace design
