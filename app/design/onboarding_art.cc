#include "design/onboarding_art.h"

#include <algorithm>

#include <QPainter>
#include <QPen>

namespace design {

double onboardingFrameScale(double height) {
  return std::clamp(height / kOnboardingArtHeight, 0.0, 1.0);
}

std::array<CornerBracket, 4> reticleBrackets(QRectF rect, double arm, double radius) {
  const double a = arm;
  const double r = radius;
  const double x0 = rect.left();
  const double y0 = rect.top();
  const double x1 = rect.right();
  const double y1 = rect.bottom();
  // Each bracket starts on its vertical arm and ends on its horizontal one.
  const auto bracket = [&](double x, double y, double towardsX, double towardsY) {
    return CornerBracket{{x, y + towardsY * a},
                         {x, y + towardsY * r},
                         {x, y},
                         {x + towardsX * r, y},
                         {x + towardsX * a, y}};
  };
  return {bracket(x0, y0, 1, 1), bracket(x1, y0, -1, 1), bracket(x0, y1, 1, -1),
          bracket(x1, y1, -1, -1)};
}

QPainterPath reticlePath(QRectF rect, double arm, double radius) {
  QPainterPath path;
  for (const CornerBracket& b : reticleBrackets(rect, arm, radius)) {
    path.moveTo(b.from);
    path.lineTo(b.bend);
    path.quadTo(b.control, b.curveTo);
    path.lineTo(b.to);
  }
  return path;
}

ReticleShape::ReticleShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setOpaquePainting(false);
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

template <typename T>
void ReticleShape::assign(T& field, const T& value) {
  if (field == value) return;
  field = value;
  Q_EMIT changed();
  update();
}

void ReticleShape::setArm(double arm) { assign(arm_, arm); }
void ReticleShape::setRadius(double radius) { assign(radius_, radius); }
void ReticleShape::setLineWidth(double width) { assign(lineWidth_, width); }
void ReticleShape::setColor(const QColor& color) { assign(color_, color); }

void ReticleShape::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  QPen pen(color_, lineWidth_);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  // The whole line stays inside the item, which draws nothing beyond its bounds.
  const double half = lineWidth_ / 2;
  painter->strokePath(reticlePath(boundingRect().adjusted(half, half, -half, -half), arm_, radius_),
                      pen);
}

}  // namespace design
