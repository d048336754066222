// The menu-bar panel's problem banner as drawn: its colours by kind, its corners by look,
// and whether its two actions stand in a row or stack.
#pragma once

#include <QObject>
#include <QString>

#include "design/enums.h"

namespace ui {

class PanelProblemStyle : public QObject {
  Q_OBJECT
  Q_PROPERTY(design::BannerKind kind READ kind WRITE setKind NOTIFY changed)
  Q_PROPERTY(design::AppStyle look READ look WRITE setLook NOTIFY changed)
  // Palette token names.
  Q_PROPERTY(QString background READ background NOTIFY changed)
  Q_PROPERTY(QString foreground READ foreground NOTIFY changed)
  Q_PROPERTY(double radius READ radius NOTIFY changed)

 public:
  static constexpr double kSpacing = 8;

  using QObject::QObject;

  [[nodiscard]] static QString backgroundFor(design::BannerKind kind);
  // The symbol's, the title's and the close button's.
  [[nodiscard]] static QString foregroundFor(design::BannerKind kind);
  [[nodiscard]] static double radiusFor(design::AppStyle look);
  // The buttons in one row unless they do not fit `room`, then in a column, the primary
  // first. A width of 0 or less is a button the banner does not have.
  Q_INVOKABLE [[nodiscard]] static bool stacked(double primaryWidth, double secondaryWidth,
                                                double room);

  [[nodiscard]] design::BannerKind kind() const { return kind_; }
  void setKind(design::BannerKind kind);
  [[nodiscard]] design::AppStyle look() const { return look_; }
  void setLook(design::AppStyle look);
  [[nodiscard]] QString background() const { return backgroundFor(kind_); }
  [[nodiscard]] QString foreground() const { return foregroundFor(kind_); }
  [[nodiscard]] double radius() const { return radiusFor(look_); }

 Q_SIGNALS:
  void changed();

 private:
  design::BannerKind kind_ = design::BannerKind::neutral;
  design::AppStyle look_ = design::AppStyle::pulse;
};

}  // namespace ui
