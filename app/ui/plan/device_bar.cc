/*
 * Paints coloured segments side by side inside a rounded clip. A setter that gets a new value
 * emits changed(), which the constructor ties to the item's update(), so a repaint is scheduled
 * rather than done in the setter.
 */
#include "ui/plan/device_bar.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

DeviceBar::DeviceBar(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &DeviceBar::changed, this, [this] { update(); });
}

void DeviceBar::setWidths(const QVariantList& widths) {
  if (widths == widths_) return;
  widths_ = widths;
  Q_EMIT changed();
}

void DeviceBar::setColors(const QVariantList& colors) {
  if (colors == colors_) return;
  colors_ = colors;
  Q_EMIT changed();
}

void DeviceBar::setRadius(double radius) {
  if (qFuzzyCompare(radius, radius_)) return;
  radius_ = radius;
  Q_EMIT changed();
}

void DeviceBar::setMirrored(bool mirrored) {
  if (mirrored == mirrored_) return;
  mirrored_ = mirrored;
  Q_EMIT changed();
}

void DeviceBar::paint(QPainter* painter) {
  const QRectF bounds(0, 0, width(), height());
  QPainterPath shape;
  shape.addRoundedRect(bounds, radius_, radius_);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setClipPath(shape);
  double x = 0;
  // Widths 30 and 50 start at 0 and 32; mirrored in a bar 100 wide they start at 70 and 18. A
  // segment without a colour is transparent but keeps its place, and the loop stops once x passes
  // the bar.
  for (qsizetype i = 0; i < widths_.size() && x < bounds.width(); ++i) {
    const double w = widths_[i].toDouble();
    const QColor color = i < colors_.size() ? colors_[i].value<QColor>() : QColor(Qt::transparent);
    const double left = mirrored_ ? bounds.width() - x - w : x;
    painter->fillRect(QRectF(left, 0, w, bounds.height()), color);
    x += w + kGap;
  }
}

}  // namespace ui
