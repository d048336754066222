#include "illustration/instrument_items.h"

#include "illustration/instrument.h"

namespace illustration {

IReadout::IReadout(QQuickItem* parent) : HeroCanvas(parent) {
  connect(this, &HeroCanvas::sceneChanged, this, &IReadout::relayout);
  relayout();
}

void IReadout::setSmall(bool small) {
  if (small == small_) return;
  small_ = small;
  Q_EMIT layoutChanged();
  relayout();
}

void IReadout::setRow(double row) {
  if (row == row_) return;
  row_ = row;
  Q_EMIT layoutChanged();
  relayout();
}

void IReadout::relayout() {
  const QSizeF figure = HeroI::readoutSize({oldVersion(), newVersion()}, small_, row_);
  const double overhang = HeroI::readoutOverhang(figure);
  const bool small = small_;
  setDrawing(QSizeF(figure.width() + 2 * overhang, figure.height()),
             [small, figure, overhang](QPainter& painter, const Scene& scene) {
               painter.translate(overhang, 0);
               HeroI::readout(painter, figure, small, scene);
             });
  if (overhang != overhang_) {
    overhang_ = overhang;
    Q_EMIT layoutChanged();
  }
}

IScope::IScope(QQuickItem* parent)
    : HeroCanvas(
          QSizeF(),
          [](QPainter& painter, const Scene& scene) {
            HeroI::scopePanel(painter, scene.size, scene);
          },
          parent) {}

IStrip::IStrip(QQuickItem* parent)
    : HeroCanvas(
          QSizeF(),
          [](QPainter& painter, const Scene& scene) { HeroI::strip(painter, scene.size, scene); },
          parent) {
  setImplicitHeight(56);
}

IArrow::IArrow(QQuickItem* parent) : HeroCanvas(QSizeF(18, 12), &HeroI::arrow, parent) {}

ITileItem::ITileItem(QQuickItem* parent)
    : HeroCanvas(QSizeF(ITile::kSize, ITile::kSize), &ITile::draw, parent) {}

double InstrumentObject::switchValue(double t, bool rm, bool arrived, double delay) {
  return HeroI::switchValue(HeroI::progress(UClock{t, rm, arrived}, delay));
}

}  // namespace illustration
