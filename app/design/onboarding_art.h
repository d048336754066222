// The onboarding art's geometry: the corner reticle and the slide frame's scale.
#pragma once

#include <array>

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>

namespace design {

// The height the slide art is drawn for; a shorter frame shrinks it, a taller one does not
// enlarge it.
inline constexpr double kOnboardingArtHeight = 340;

// The uniform scale of the art in a frame `height` points high.
[[nodiscard]] double onboardingFrameScale(double height);

// `OnboardingArt` for QML: the art's design height and the frame's scale.
class OnboardingArtObject final : public QObject {
  Q_OBJECT
  Q_PROPERTY(double artHeight READ artHeight CONSTANT)

 public:
  using QObject::QObject;
  [[nodiscard]] static double artHeight() { return kOnboardingArtHeight; }
  Q_INVOKABLE [[nodiscard]] double frameScale(double height) const {
    return onboardingFrameScale(height);
  }
};

// One open corner bracket: a move to `from`, a line to `bend`, a quadratic curve through
// `control` to `curveTo`, and a line to `to`.
struct CornerBracket {
  QPointF from;
  QPointF bend;
  QPointF control;
  QPointF curveTo;
  QPointF to;

  bool operator==(const CornerBracket&) const = default;
};

// The reticle's four brackets in drawing order: top left, top right, bottom left, bottom
// right. Each arm is `arm` long from its corner and turns through a curve of `radius`;
// a radius of 0 gives square corners.
[[nodiscard]] std::array<CornerBracket, 4> reticleBrackets(QRectF rect, double arm, double radius);
// The brackets as one path of four open subpaths, for stroking.
[[nodiscard]] QPainterPath reticlePath(QRectF rect, double arm, double radius);

// The reticle stroked over the item's rectangle, the line's outer edge on the item's edge.
// A change of arm or radius takes effect
// at once: the path is not animated between values.
class ReticleShape : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(double arm READ arm WRITE setArm NOTIFY changed)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

 public:
  explicit ReticleShape(QQuickItem* parent = nullptr);

  [[nodiscard]] double arm() const { return arm_; }
  void setArm(double arm);
  [[nodiscard]] double radius() const { return radius_; }
  void setRadius(double radius);
  [[nodiscard]] double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);
  [[nodiscard]] QColor color() const { return color_; }
  void setColor(const QColor& color);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  template <typename T>
  void assign(T& field, const T& value);

  double arm_ = 22;
  double radius_ = 8;
  double lineWidth_ = 2;
  QColor color_ = Qt::black;
};

}  // namespace design
