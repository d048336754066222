// The faces of the menu-bar panel's rows and buttons: their fills, opacity and corner radius
// while hovered and pressed, in each look.
#pragma once

#include <optional>

#include <QColor>
#include <QObject>
#include <QString>

#include "design/control_theme.h"
#include "design/enums.h"

namespace design {

// The corner radius of a panel row or button: 6 in the pulse look, 3 in the signal look.
[[nodiscard]] double panelCornerRadius(AppStyle look);

// The token a row's background shows: a row with a fill of its own keeps it; another shows
// "surfaceAlt" while hovered or pressed, and nothing otherwise.
[[nodiscard]] std::optional<QString> panelRowBackground(bool filled, bool hovered, bool pressed);
// A pressed row dims, a filled one too.
[[nodiscard]] double panelRowOpacity(bool pressed);

struct PanelButtonLook {
  QString background;
  QString text;
  double opacity = 1;
  bool operator==(const PanelButtonLook&) const = default;
};
// A primary button shows a press by its colour; a secondary one by dimming.
[[nodiscard]] PanelButtonLook panelButtonLook(bool primary, bool pressed);

// `PanelRowFace` for views: one row's background, opacity and radius now. `fill` is the
// row's own background, when `filled`.
class PanelRowFace : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY changed)
  Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
  Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(double opacity READ opacity NOTIFY changed)
  Q_PROPERTY(double radius READ radius NOTIFY changed)

 public:
  explicit PanelRowFace(QObject* parent = nullptr) : PanelRowFace(ControlTheme::shared(), parent) {}
  explicit PanelRowFace(ControlTheme theme, QObject* parent = nullptr);

  [[nodiscard]] bool filled() const { return filled_; }
  [[nodiscard]] QColor fill() const { return fill_; }
  [[nodiscard]] bool hovered() const { return hovered_; }
  [[nodiscard]] bool pressed() const { return pressed_; }
  void setFilled(bool value);
  void setFill(const QColor& value);
  void setHovered(bool value);
  void setPressed(bool value);

  [[nodiscard]] QColor background() const;
  [[nodiscard]] double opacity() const { return panelRowOpacity(pressed_); }
  [[nodiscard]] double radius() const { return panelCornerRadius(theme_.look()); }

 Q_SIGNALS:
  void changed();

 private:
  ControlTheme theme_;
  bool filled_ = false;
  QColor fill_;
  bool hovered_ = false;
  bool pressed_ = false;
};

// `PanelButtonFace` for views: one button's colours, opacity and radius now.
class PanelButtonFace : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool primary READ primary WRITE setPrimary NOTIFY changed)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
  Q_PROPERTY(double opacity READ opacity NOTIFY changed)
  Q_PROPERTY(double radius READ radius NOTIFY changed)

 public:
  explicit PanelButtonFace(QObject* parent = nullptr)
      : PanelButtonFace(ControlTheme::shared(), parent) {}
  explicit PanelButtonFace(ControlTheme theme, QObject* parent = nullptr);

  [[nodiscard]] bool primary() const { return primary_; }
  [[nodiscard]] bool pressed() const { return pressed_; }
  void setPrimary(bool value);
  void setPressed(bool value);

  [[nodiscard]] QColor background() const;
  [[nodiscard]] QColor textColor() const;
  [[nodiscard]] double opacity() const { return panelButtonLook(primary_, pressed_).opacity; }
  [[nodiscard]] double radius() const { return panelCornerRadius(theme_.look()); }

 Q_SIGNALS:
  void changed();

 private:
  ControlTheme theme_;
  bool primary_ = false;
  bool pressed_ = false;
};

}  // namespace design
