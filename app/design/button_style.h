// The standard button's style: what each kind draws, pressed, disabled and hovered, in each look.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "design/control_theme.h"
#include "design/enums.h"

namespace design {

inline constexpr double kButtonMinHeight = 38;
inline constexpr double kButtonPadding = 16;  // on each side of the label
inline constexpr double kDisabledOpacity = 0.4;
inline constexpr double kPressedOpacity = 0.7;

// The corner radius: 10 in the pulse look, 6 in the signal look.
[[nodiscard]] double buttonRadius(AppStyle look);

// What the style draws, as palette tokens.
struct ButtonFace {
  QString background;  // empty for none
  QString label;
  QString spinner;
  double opacity = 1;
  bool operator==(const ButtonFace&) const = default;
};

// A disabled button (itself, a container, or loading) is drawn at kDisabledOpacity,
// pressed or not. A pressed primary turns "accentPressed" and stays opaque; every other
// kind keeps its colours and drops to kPressedOpacity.
[[nodiscard]] ButtonFace buttonFace(ButtonKind kind, bool enabled, bool pressed);

// `VxButtonStyle` for views: the face of one button in the current look and appearance,
// with the hover tint blended into the colours it draws.
class ButtonStyle : public QObject {
  Q_OBJECT
  Q_PROPERTY(design::ButtonKind kind READ kind WRITE setKind NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY changed)
  Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor label READ label NOTIFY changed)
  Q_PROPERTY(QColor spinner READ spinner NOTIFY changed)
  Q_PROPERTY(double opacity READ opacity NOTIFY changed)
  Q_PROPERTY(double radius READ radius NOTIFY changed)
  Q_PROPERTY(double minHeight READ minHeight CONSTANT)
  Q_PROPERTY(double padding READ padding CONSTANT)

 public:
  explicit ButtonStyle(QObject* parent = nullptr) : ButtonStyle(ControlTheme::shared(), parent) {}
  explicit ButtonStyle(ControlTheme theme, QObject* parent = nullptr);

  [[nodiscard]] ButtonKind kind() const { return kind_; }
  [[nodiscard]] bool enabled() const { return enabled_; }
  [[nodiscard]] bool pressed() const { return pressed_; }
  [[nodiscard]] bool hovered() const { return hovered_; }
  void setKind(ButtonKind kind);
  void setEnabled(bool enabled);
  void setPressed(bool pressed);
  void setHovered(bool hovered);

  [[nodiscard]] ButtonFace face() const { return buttonFace(kind_, enabled_, pressed_); }
  // Transparent when the kind has no background.
  [[nodiscard]] QColor background() const;
  [[nodiscard]] QColor label() const;
  [[nodiscard]] QColor spinner() const;
  [[nodiscard]] double opacity() const { return face().opacity; }
  [[nodiscard]] double radius() const { return buttonRadius(theme_.look()); }
  [[nodiscard]] static double minHeight() { return kButtonMinHeight; }
  [[nodiscard]] static double padding() { return kButtonPadding; }

 Q_SIGNALS:
  void changed();

 private:
  template <class T>
  void assign(T& field, T value);
  [[nodiscard]] QColor drawn(const QString& token) const;

  ControlTheme theme_;
  ButtonKind kind_ = ButtonKind::primary;
  bool enabled_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace design
