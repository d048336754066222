// The dot-grid backdrop: small round dots every 16 points, in a colour its host chooses.
#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>

namespace design {

inline constexpr double kDotPitch = 16;
inline constexpr double kDotFirst = 8;  // the centre of the first dot on each axis
inline constexpr double kDotDiameter = 2;

// Where the last row and column of dots may fall: strictly inside the area, or on its
// far edges too (the onboarding backdrop's grid reaches its right and bottom edges).
enum class DotEdges { inside, through };

// The centres of an area's dots: (8 + 16i, 8 + 16j) for every x less than the width and
// every y less than the height (or at most them with DotEdges::through), row by row.
// None when either side is 8 or less.
[[nodiscard]] QList<QPointF> dotCentres(QSizeF size, DotEdges edges = DotEdges::inside);

// Every dot of an area as one path: a circle of kDotDiameter centred on each
// (8 + 16i, 8 + 16j) whose x is less than the width and whose y is less than the height,
// or at most them with DotEdges::through.
[[nodiscard]] QPainterPath dotGridPath(QSizeF size, DotEdges edges = DotEdges::inside);

// The part of an area the dots may draw in, from its origin: the last row and column with
// a margin of a dot's diameter. Empty when there are none.
[[nodiscard]] QSizeF dotGridExtent(QSizeF size, DotEdges edges = DotEdges::inside);

// Draws the dots of an area in `color`, antialiased: the pixels of filling dotGridPath, found
// without rasterizing thousands of circles where the grid falls on whole device pixels.
void paintDotGrid(QPainter* painter, QSizeF size, DotEdges edges, const QColor& color);

// The grid as one item: one row of dots drawn once, as wide as the item, and placed at every
// row, cut at the item's edges; drawn again only when its size, colour, edge rule or pixel
// ratio changes. A picture of the whole area would hold megabytes for a window's backdrop.
// Decoration: hidden from accessibility by its hosts.
class DotGrid : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // Dots on the far edges too; off unless set.
  Q_PROPERTY(bool throughEdges READ throughEdges WRITE setThroughEdges NOTIFY throughEdgesChanged)

 public:
  explicit DotGrid(QQuickItem* parent = nullptr);

  [[nodiscard]] QColor color() const { return color_; }
  void setColor(const QColor& color);
  [[nodiscard]] bool throughEdges() const { return edges_ == DotEdges::through; }
  void setThroughEdges(bool through);

 Q_SIGNALS:
  void colorChanged();
  void throughEdgesChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
  void geometryChange(const QRectF& next, const QRectF& last) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  QColor color_ = Qt::transparent;
  DotEdges edges_ = DotEdges::inside;
};

}  // namespace design
