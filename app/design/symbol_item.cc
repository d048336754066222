#include "design/symbol_item.h"

#include <QPainter>
#include <QQuickWindow>

#include "design/symbols.h"

namespace design {

SymbolItem::SymbolItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void SymbolItem::setSymbol(const QString& symbol) {
  if (symbol == symbol_) return;
  symbol_ = symbol;
  if (!symbol_.isEmpty() && !symbolFile(symbol_))
    qWarning("Symbol: \"%s\" is not in the symbol set", qUtf8Printable(symbol_));
  update();
  Q_EMIT symbolChanged();
}

void SymbolItem::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  Q_EMIT colorChanged();
}

void SymbolItem::setRightToLeft(bool on) {
  if (on == rightToLeft_) return;
  rightToLeft_ = on;
  update();
  Q_EMIT rightToLeftChanged();
}

void SymbolItem::paint(QPainter* painter) {
  const std::optional<SymbolFile> file = symbolFile(symbol_);
  if (!file) return;
  const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  const QSize pixels = (size() * ratio).toSize();
  QImage image = renderSymbol(symbol_, pixels, color_, file->directional && rightToLeft_);
  if (image.isNull()) return;
  image.setDevicePixelRatio(ratio);
  painter->drawImage(QPointF(0, 0), image);
}

}  // namespace design
