#include "design/outlined_shape.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace design {

OutlinePath outlinePath(const QRectF& bounds, double radius, double width) {
  const double half = std::max(width, 0.0) / 2;
  const double corner = std::min(radius, std::min(bounds.width(), bounds.height()) / 2);
  return {bounds.adjusted(half, half, -half, -half), std::max(corner - half, 0.0)};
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

void OutlinedShape::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds(QPointF(0, 0), size());
  if (fill_.alpha() > 0) {
    const OutlinePath whole = outlinePath(bounds, radius_, 0);
    QPainterPath path;
    path.addRoundedRect(whole.rect, whole.radius, whole.radius);
    painter->fillPath(path, fill_);
  }
  if (outlineWidth_ <= 0 || outline_.alpha() == 0) return;
  QPen pen(outline_, outlineWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  if (!dash_.isEmpty()) {
    // A pen's pattern counts in line widths; ours counts in points.
    QList<qreal> pattern;
    for (const double length : dash_) pattern.push_back(length / outlineWidth_);
    if (pattern.size() % 2 != 0) pattern.append(pattern);
    pen.setDashPattern(pattern);
  }
  const OutlinePath inside = outlinePath(bounds, radius_, outlineWidth_);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(inside.rect, inside.radius, inside.radius);
}

}  // namespace design
