// A rounded shape with a fill and an outline drawn inside its edge, solid or dashed.
#pragma once

#include <limits>

#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>

namespace design {

// A corner radius that rounds the shorter side fully: a capsule.
inline constexpr double kCapsule = std::numeric_limits<double>::infinity();

// Which corners a shape rounds: a mask of 1 << Qt::Corner; the others stay square.
inline constexpr int kAllCorners = 0xF;
[[nodiscard]] QPainterPath roundedRectPath(const QRectF& rect, double radius, int corners);

// What one shape draws, as palette tokens: `fill` and `outline` empty for none; `dash`
// the lengths on and off in points, empty for a solid line.
struct ShapeFace {
  Q_GADGET
  Q_PROPERTY(QString fill MEMBER fill)
  Q_PROPERTY(QString outline MEMBER outline)
  Q_PROPERTY(double outlineWidth MEMBER outlineWidth)
  Q_PROPERTY(QList<double> dash MEMBER dash)
  Q_PROPERTY(double radius MEMBER radius)

 public:
  QString fill;
  QString outline;
  double outlineWidth = 0;
  QList<double> dash;
  double radius = 0;
  bool operator==(const ShapeFace&) const = default;
};

// The rectangle and radius an outline of `width` is stroked along so that it lies wholly
// inside `bounds`: inset by half the width on every side, the corner radius (first
// limited to half the shorter side) reduced by as much.
struct OutlinePath {
  QRectF rect;
  double radius = 0;
  bool operator==(const OutlinePath&) const = default;
};
[[nodiscard]] OutlinePath outlinePath(const QRectF& bounds, double radius, double width);

// Paints a ShapeFace's shape: the fill over the whole rounded rectangle, then the outline
// inside it with butt caps, miter joins and a miter limit of 10. Decoration: hidden from
// accessibility by its hosts.
class OutlinedShape : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
  Q_PROPERTY(QColor outline READ outline WRITE setOutline NOTIFY changed)
  Q_PROPERTY(double outlineWidth READ outlineWidth WRITE setOutlineWidth NOTIFY changed)
  Q_PROPERTY(QList<double> dash READ dash WRITE setDash NOTIFY changed)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
  // The corners the radius rounds (a mask of 1 << Qt::Corner); all by default.
  Q_PROPERTY(int corners READ corners WRITE setCorners NOTIFY changed)

 public:
  explicit OutlinedShape(QQuickItem* parent = nullptr);

  [[nodiscard]] QColor fill() const { return fill_; }
  [[nodiscard]] QColor outline() const { return outline_; }
  [[nodiscard]] double outlineWidth() const { return outlineWidth_; }
  [[nodiscard]] QList<double> dash() const { return dash_; }
  [[nodiscard]] double radius() const { return radius_; }
  [[nodiscard]] int corners() const { return corners_; }
  void setFill(const QColor& color);
  void setOutline(const QColor& color);
  void setOutlineWidth(double width);
  void setDash(const QList<double>& dash);
  void setRadius(double radius);
  void setCorners(int corners);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  template <class T>
  void assign(T& field, const T& value);

  QColor fill_ = Qt::transparent;
  QColor outline_ = Qt::transparent;
  double outlineWidth_ = 0;
  QList<double> dash_;
  double radius_ = 0;
  int corners_ = kAllCorners;
};

}  // namespace design
