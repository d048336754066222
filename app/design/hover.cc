#include "design/hover.h"

namespace design {

QColor hoverTint(QColor text, bool over, bool enabled) {
  text.setAlphaF(over && enabled ? static_cast<float>(kHoverAlpha) : 0.0f);
  return text;
}

QColor atop(QColor drawn, QColor tint) {
  const float a = tint.alphaF();
  const auto mix = [a](float under, float over) { return over * a + under * (1.0f - a); };
  return QColor::fromRgbF(mix(drawn.redF(), tint.redF()), mix(drawn.greenF(), tint.greenF()),
                          mix(drawn.blueF(), tint.blueF()), drawn.alphaF());
}

HoverTint::HoverTint(ControlTheme theme, QObject* parent) : QObject(parent), theme_(theme) {
  theme_.watch(this, [this] { Q_EMIT changed(); });
}

void HoverTint::setOver(bool over) {
  if (over_ == over) return;
  over_ = over;
  Q_EMIT changed();
}

void HoverTint::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Q_EMIT changed();
}

}  // namespace design
