#include "design/dot_grid.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>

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

QSizeF dotGridExtent(QSizeF size, DotEdges edges) {
  const QList<QPointF> centres = dotCentres(size, edges);
  if (centres.isEmpty()) return {};
  return {centres.constLast().x() + kDotDiameter, centres.constLast().y() + kDotDiameter};
}

void paintDotGrid(QPainter* painter, QSizeF size, DotEdges edges, const QColor& color) {
  const QSizeF extent = dotGridExtent(size, edges);
  if (extent.isEmpty()) return;
  // Thousands of dots as one antialiased path take the rasterizer tens of milliseconds.
  // Where the grid falls on whole device pixels, one pitch drawn once and repeated gives
  // the same pixels.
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
                      QBrush(dotTile(int(std::lround(kDotPitch * scale)), scale, color)));
    painter->restore();
    return;
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->fillPath(dotGridPath(size, edges), color);
  painter->restore();
}

namespace {

// The item's picture: one texture of a row, shown by one image node for each row.
class DotRowsNode final : public QSGNode {
 public:
  explicit DotRowsNode(std::unique_ptr<QSGTexture> row) : row_(std::move(row)) {}
  [[nodiscard]] QSGTexture* row() const { return row_.get(); }

 private:
  std::unique_ptr<QSGTexture> row_;
};

}  // namespace

DotGrid::DotGrid(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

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

void DotGrid::geometryChange(const QRectF& next, const QRectF& last) {
  QQuickItem::geometryChange(next, last);
  // A new size needs new rows; a move does not.
  if (next.size() != last.size()) update();
}

void DotGrid::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemDevicePixelRatioHasChanged) update();
}

QSGNode* DotGrid::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  // Only what draws it anew brings it here: the rows are made again.
  delete old;
  const QSizeF area = size();
  const QSizeF extent = dotGridExtent(area, edges_);
  if (extent.isEmpty() || color_.alpha() == 0 || window() == nullptr) return nullptr;
  const double ratio = window()->effectiveDevicePixelRatio();
  // The row: the dots of a strip one pitch high and as wide as the item, cut where the item
  // ends (a dot on the far edge shows its near half).
  const double rowWidth = std::min(area.width(), extent.width());
  QImage strip(int(std::ceil(rowWidth * ratio - 1e-6)), int(std::ceil(kDotPitch * ratio - 1e-6)),
               QImage::Format_ARGB32_Premultiplied);
  if (strip.isNull()) return nullptr;
  strip.setDevicePixelRatio(ratio);
  strip.fill(Qt::transparent);
  {
    QPainter painter(&strip);
    paintDotGrid(&painter, {area.width(), kDotPitch}, edges_, color_);
  }
  auto* node = new DotRowsNode(std::unique_ptr<QSGTexture>(
      window()->createTextureFromImage(strip, QQuickWindow::TextureHasAlphaChannel)));
  const QList<QPointF> centres = dotCentres(area, edges_);
  for (const QPointF& centre : centres) {
    if (centre.x() != kDotFirst) continue;  // one node for each row, at its first dot
    const double top = centre.y() - kDotFirst;
    const double height = std::min(kDotPitch, area.height() - top);
    QSGImageNode* row = window()->createImageNode();
    row->setTexture(node->row());
    row->setRect(QRectF(0, top, rowWidth, height));
    row->setSourceRect(QRectF(0, 0, strip.width(), std::ceil(height * ratio - 1e-6)));
    row->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->appendChildNode(row);
  }
  return node;
}

}  // namespace design
