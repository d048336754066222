#include "design/dot_grid.h"

#include <QPainter>

namespace design {

QList<QPointF> dotCentres(QSizeF size) {
  QList<QPointF> centres;
  for (double y = kDotFirst; y < size.height(); y += kDotPitch)
    for (double x = kDotFirst; x < size.width(); x += kDotPitch) centres.push_back({x, y});
  return centres;
}

QPainterPath dotGridPath(QSizeF size) {
  QPainterPath path;
  constexpr double r = kDotDiameter / 2;
  for (const QPointF& c : dotCentres(size))
    path.addEllipse(QRectF(c.x() - r, c.y() - r, kDotDiameter, kDotDiameter));
  return path;
}

DotGrid::DotGrid(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setOpaquePainting(false);
  setAntialiasing(true);
  // A new size needs a new picture; nothing else does.
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void DotGrid::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  Q_EMIT colorChanged();
  update();
}

void DotGrid::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->fillPath(dotGridPath(size()), color_);
}

}  // namespace design
