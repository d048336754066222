// The dot-grid backdrop: small round dots every 16 points, in a colour its host chooses.
#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>

namespace design {

inline constexpr double kDotPitch = 16;
inline constexpr double kDotFirst = 8;  // the centre of the first dot on each axis
inline constexpr double kDotDiameter = 2;

// The centres of an area's dots: (8 + 16i, 8 + 16j) for every x less than the width and
// every y less than the height, row by row. None when either side is 8 or less.
[[nodiscard]] QList<QPointF> dotCentres(QSizeF size);

// Every dot of an area as one path: a circle of kDotDiameter centred on each
// (8 + 16i, 8 + 16j) whose x is less than the width and whose y is less than the height.
// Empty when either side is 8 or less.
[[nodiscard]] QPainterPath dotGridPath(QSizeF size);

// The grid as one painted item, filled in one pass, antialiased; drawn again only when
// its size or colour changes. Decoration: hidden from accessibility by its hosts.
class DotGrid : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit DotGrid(QQuickItem* parent = nullptr);

  [[nodiscard]] QColor color() const { return color_; }
  void setColor(const QColor& color);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void colorChanged();

 private:
  QColor color_ = Qt::transparent;
};

}  // namespace design
