#include "ui/panel/panel_problem.h"

#include "design/banner_style.h"

namespace ui {

QString PanelProblemStyle::backgroundFor(design::BannerKind kind) {
  return design::bannerStyle(kind).background;
}

QString PanelProblemStyle::foregroundFor(design::BannerKind kind) {
  return design::bannerStyle(kind).foreground;
}

double PanelProblemStyle::radiusFor(design::AppStyle look) {
  return look == design::AppStyle::signal ? 6 : 10;
}

bool PanelProblemStyle::stacked(double primaryWidth, double secondaryWidth, double room) {
  if (primaryWidth <= 0 || secondaryWidth <= 0) return false;
  return primaryWidth + kSpacing + secondaryWidth > room;
}

void PanelProblemStyle::setKind(design::BannerKind kind) {
  if (kind == kind_) return;
  kind_ = kind;
  Q_EMIT changed();
}

void PanelProblemStyle::setLook(design::AppStyle look) {
  if (look == look_) return;
  look_ = look;
  Q_EMIT changed();
}

}  // namespace ui
