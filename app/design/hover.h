// The pointer-hover highlight: the tint a hovered control shows, and how it falls on drawn pixels
// only.
#pragma once

#include <QColor>
#include <QObject>

#include "design/control_theme.h"

namespace design {

// How strongly the "text" colour tints a hovered, enabled control.
inline constexpr double kHoverAlpha = 0.05;

// The tint: `text` at kHoverAlpha while the pointer is over an enabled control, else the
// same colour fully transparent (always present, invisible when idle).
[[nodiscard]] QColor hoverTint(QColor text, bool over, bool enabled);

// One drawn colour under a tint laid over it with the source-atop rule: the tint mixes
// into the colour and the colour keeps its own alpha, so nothing the content left
// transparent is tinted. Blending every colour a control draws this way is the same as
// compositing the tint atop the control's pixels.
[[nodiscard]] QColor atop(QColor drawn, QColor tint);

// The highlight of one view: `tint` follows the pointer, the enabled flag and the palette.
class HoverTint : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool over READ over WRITE setOver NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
  Q_PROPERTY(QColor tint READ tint NOTIFY changed)

 public:
  explicit HoverTint(QObject* parent = nullptr) : HoverTint(ControlTheme::shared(), parent) {}
  HoverTint(ControlTheme theme, QObject* parent = nullptr);

  [[nodiscard]] bool over() const { return over_; }
  [[nodiscard]] bool enabled() const { return enabled_; }
  [[nodiscard]] QColor tint() const {
    return hoverTint(theme_.color(QStringLiteral("text")), over_, enabled_);
  }
  void setOver(bool over);
  void setEnabled(bool enabled);

  // `drawn` under this highlight's current tint.
  Q_INVOKABLE [[nodiscard]] QColor blend(const QColor& drawn) const { return atop(drawn, tint()); }

 Q_SIGNALS:
  void changed();

 private:
  ControlTheme theme_;
  bool over_ = false;
  bool enabled_ = true;
};

}  // namespace design
