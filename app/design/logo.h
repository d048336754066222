// The logo mark: its outline (a still arch and stem, and a tip that moves down), fitted into any
// rectangle, and the item that fills it.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>

namespace design {

// The design box of the outline: 60 × 68 with its top-left corner at (6, 2).
inline constexpr QRectF kLogoBox{6, 2, 60, 68};
// How far the tip moves down when pressed or connected.
inline constexpr double kLogoTipTravel = 6.18;

// The artwork's three pieces in design units, each filled with the non-zero rule: the
// arch, the stem below it and the tip at rest. Read once.
struct LogoPieces {
  QPainterPath arch;
  QPainterPath stem;
  QPainterPath tip;
};
[[nodiscard]] const LogoPieces& logoPieces();

// The outline with the tip moved down by `tipY` design units, scaled to the largest size
// that fits `rect` with its proportions kept, and centred there. The artwork is read
// once.
[[nodiscard]] QPainterPath logoPath(const QRectF& rect, double tipY);

// `LogoShape`: the outline in its own bounds, filled with `color`, antialiased; left to
// right in every language.
class LogoShape : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(double tipY READ tipY WRITE setTipY NOTIFY tipYChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit LogoShape(QQuickItem* parent = nullptr);

  [[nodiscard]] double tipY() const { return tipY_; }
  void setTipY(double tipY);
  [[nodiscard]] QColor color() const { return color_; }
  void setColor(const QColor& color);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void tipYChanged();
  void colorChanged();

 private:
  double tipY_ = 0;
  QColor color_ = Qt::black;
};

}  // namespace design
