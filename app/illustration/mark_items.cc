#include "illustration/mark_items.h"

#include "illustration/marks.h"

namespace illustration {

TickMarkItem::TickMarkItem(QQuickItem* parent) : HeroCanvas(parent) { redraw(); }

void TickMarkItem::setRow(int row) {
  if (row == row_) return;
  row_ = row;
  Q_EMIT markChanged();
  redraw();
}

void TickMarkItem::setDelay(double delay) {
  if (delay == delay_) return;
  delay_ = delay;
  Q_EMIT markChanged();
  redraw();
}

void TickMarkItem::redraw() {
  setDrawing(QSizeF(TickMark::kSize, TickMark::kSize),
             [row = row_, delay = delay_](QPainter& painter, const Scene& scene) {
               TickMark::draw(painter, row, delay, scene);
             });
}

BitMarkItem::BitMarkItem(QQuickItem* parent) : HeroCanvas(parent) { redraw(); }

void BitMarkItem::setDelay(double delay) {
  if (delay == delay_) return;
  delay_ = delay;
  Q_EMIT markChanged();
  redraw();
}

void BitMarkItem::setStill(bool still) {
  if (still == still_) return;
  still_ = still;
  Q_EMIT markChanged();
  redraw();
}

void BitMarkItem::redraw() {
  setDrawing(QSizeF(BitMark::kSize, BitMark::kSize),
             [delay = delay_, still = still_](QPainter& painter, const Scene& scene) {
               BitMark::draw(painter, delay, still, scene);
             });
}

DeadlineIconItem::DeadlineIconItem(QQuickItem* parent) : HeroCanvas(parent) { redraw(); }

void DeadlineIconItem::setDesign(const QString& design) {
  if (design == design_) return;
  design_ = design;
  Q_EMIT iconChanged();
  redraw();
}

void DeadlineIconItem::redraw() {
  if (design_ == QStringLiteral("I"))
    setDrawing(QSizeF(DeadlineIcon::kSizeI, DeadlineIcon::kSizeI), &DeadlineIcon::drawI);
  else
    setDrawing(QSizeF(DeadlineIcon::kSizeH, DeadlineIcon::kSizeH), &DeadlineIcon::drawH);
}

}  // namespace illustration
