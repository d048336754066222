#include "design/dot_grid.h"

#include <QPainter>

namespace design {

QList<QPointF> dotCentres(QSizeF size, DotEdges edges) {
  const bool through = edges == DotEdges::through;
  const auto within = [through](double at, double side) {
    return through ? at <= side : at < side;
  };
  QList<QPointF> centres;
  for (double y = kDotFirst; within(y, size.height()); y += kDotPitch)
    for (double x = kDotFirst; within(x, size.width()); x += kDotPitch) centres.push_back({x, y});
  return centres;
}

QPainterPath dotGridPath(QSizeF size, DotEdges edges) {
  QPainterPath path;
  constexpr double r = kDotDiameter / 2;
  for (const QPointF& c : dotCentres(size, edges))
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

void DotGrid::setThroughEdges(bool through) {
  const DotEdges edges = through ? DotEdges::through : DotEdges::inside;
  if (edges_ == edges) return;
  edges_ = edges;
  Q_EMIT throughEdgesChanged();
  update();
}

void DotGrid::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->fillPath(dotGridPath(size(), edges_), color_);
}

}  // namespace design
