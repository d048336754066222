#include "design/dot_grid.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace design {
namespace {

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// One pitch of the grid in device pixels: the dot as the path would draw it at (8, 8).
QImage dotTile(int pitch, double scale, const QColor& color) {
  QImage tile(pitch, pitch, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.scale(scale, scale);
  painter.fillPath(dotGridPath({kDotPitch, kDotPitch}), color);
  return tile;
}

}  // namespace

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

QSizeF dotGridExtent(QSizeF size, DotEdges edges) {
  const QList<QPointF> centres = dotCentres(size, edges);
  if (centres.isEmpty()) return {};
  return {centres.constLast().x() + kDotDiameter, centres.constLast().y() + kDotDiameter};
}

void DotGrid::paint(QPainter* painter) {
  const QSizeF extent = dotGridExtent(size(), edges_);
  if (extent.isEmpty()) return;
  // Thousands of dots as one antialiased path take the rasterizer tens of milliseconds,
  // which the first frame would wait for. Where the grid falls on whole device pixels, one
  // pitch drawn once and repeated gives the same pixels.
  const QTransform device = painter->deviceTransform();
  const double scale = device.m11();
  if (device.type() <= QTransform::TxScale && scale > 0 && qFuzzyCompare(scale, device.m22()) &&
      whole(kDotPitch * scale) && whole(device.dx()) && whole(device.dy())) {
    const QPoint origin(int(std::lround(device.dx())), int(std::lround(device.dy())));
    const QSize pixels(int(std::ceil(extent.width() * scale - 1e-6)),
                       int(std::ceil(extent.height() * scale - 1e-6)));
    painter->save();
    // Device pixels from here on: the device's own scale (its pixel ratio) cannot be reset.
    painter->setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) *
                               device.inverted() * painter->worldTransform());
    painter->setBrushOrigin(0, 0);
    painter->fillRect(QRect(QPoint(0, 0), pixels),
                      QBrush(dotTile(int(std::lround(kDotPitch * scale)), scale, color_)));
    painter->restore();
    return;
  }
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->fillPath(dotGridPath(size(), edges_), color_);
}

}  // namespace design
