#include "design/onboarding_slides.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QPainter>
#include <QPen>

#include "design/motion_clock.h"

namespace design {

RouteLayout routeLayout(QSizeF available) {
  const double s = std::max(
      0.0, std::min(available.width() / kRouteBoxWidth, available.height() / kRouteBoxHeight));
  const QSizeF size(kRouteBoxWidth * s, kRouteBoxHeight * s);
  RouteLayout layout;
  layout.scale = s;
  layout.box = QRectF(
      QPointF((available.width() - size.width()) / 2, (available.height() - size.height()) / 2),
      size);
  layout.captionWidth = 128 * s;
  layout.phoneCaption = QPointF(64 * s, 252 * s);
  layout.internetCaption = QPointF(284 * s, 252 * s);
  layout.blockedChip = QPointF(174 * s, 270 * s);
  layout.aroundChip = QPointF(174 * s, 70 * s);
  return layout;
}

double routeDashOffset(double t, bool reduceMotion) {
  if (reduceMotion || !std::isfinite(t)) return 0;
  double phase = std::fmod(t, kRouteDashPeriod);
  if (phase < 0) phase += kRouteDashPeriod;
  // -0 reads as 0 to every caller.
  return phase == 0 ? 0 : -kRouteDashTravel * phase / kRouteDashPeriod;
}

QPainterPath routeCurve() {
  QPainterPath path(QPointF(86, 178));
  path.cubicTo(QPointF(120, 86), QPointF(228, 86), QPointF(262, 178));
  return path;
}

double planBarWidth(qint64 usedBytes, qint64 fairUse, double track) {
  if (fairUse <= 0) return 0;
  return static_cast<double>(usedBytes) * track / static_cast<double>(fairUse);
}

QList<bool> planSlots(int used, int limit) {
  QList<bool> cells;
  for (int i = 0; i < limit; ++i) cells.append(i < used);
  return cells;
}

QDate planRenewal(QDate today, int days) { return today.addDays(days); }

QVariantMap OnboardingSlidesObject::route(double width, double height) const {
  const RouteLayout l = routeLayout(QSizeF(width, height));
  return {{QStringLiteral("scale"), l.scale},
          {QStringLiteral("x"), l.box.x()},
          {QStringLiteral("y"), l.box.y()},
          {QStringLiteral("width"), l.box.width()},
          {QStringLiteral("height"), l.box.height()},
          {QStringLiteral("captionWidth"), l.captionWidth},
          {QStringLiteral("leftX"), l.phoneCaption.x()},
          {QStringLiteral("rightX"), l.internetCaption.x()},
          {QStringLiteral("captionY"), l.phoneCaption.y()},
          {QStringLiteral("blockedX"), l.blockedChip.x()},
          {QStringLiteral("blockedY"), l.blockedChip.y()},
          {QStringLiteral("aroundX"), l.aroundChip.x()},
          {QStringLiteral("aroundY"), l.aroundChip.y()}};
}

double OnboardingSlidesObject::barWidth(double usedBytes, double fairUse, double track) const {
  return planBarWidth(static_cast<qint64>(usedBytes), static_cast<qint64>(fairUse), track);
}

QDateTime OnboardingSlidesObject::renewal(int days) const {
  return QDateTime(planRenewal(QDate::currentDate(), days), QTime(0, 0));
}

RouteCanvas::RouteCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setOpaquePainting(false);
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void RouteCanvas::paint(QPainter* painter) {
  ++paints_;
  const double s = routeLayout(size()).scale;
  const double w = signal_ ? 1.5 : 2;
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->scale(s, s);

  const auto pen = [](const QColor& color, double width, Qt::PenCapStyle cap) {
    QPen p(color, width);
    p.setCapStyle(cap);
    p.setJoinStyle(Qt::MiterJoin);
    p.setMiterLimit(10);
    return p;
  };
  // Qt's dash pattern is in units of the line's width; the slide's is in points.
  const auto dashes = [](QPen& p, double on, double off, double offset = 0) {
    p.setDashPattern({on / p.widthF(), off / p.widthF()});
    p.setDashOffset(offset / p.widthF());
  };

  QPen attempt = pen(textSecondary_, w, Qt::RoundCap);
  dashes(attempt, 4, 6);
  painter->strokePath(
      [] {
        QPainterPath p(QPointF(92, 200));
        p.lineTo(150, 200);
        return p;
      }(),
      attempt);

  QPainterPath wall;
  const double wallRadius = signal_ ? 3 : 6;
  wall.addRoundedRect(QRectF(158, 160, 32, 80), wallRadius, wallRadius);
  painter->fillPath(wall, warningSoft_);
  painter->strokePath(wall, pen(warningText_, w, Qt::FlatCap));

  QPainterPath cross(QPointF(166, 192));
  cross.lineTo(182, 208);
  cross.moveTo(182, 192);
  cross.lineTo(166, 208);
  painter->strokePath(cross, pen(warningText_, w, Qt::RoundCap));

  QPen around = pen(accent_, signal_ ? 1.5 : 3, Qt::RoundCap);
  dashes(around, 6, signal_ ? 6 : 8, dashOffset_);
  painter->strokePath(routeCurve(), around);

  for (const QPointF centre : {QPointF(64, 200), QPointF(284, 200)}) {
    const QRectF end(centre - QPointF(30, 30), QSizeF(60, 60));
    QPainterPath shape;
    if (signal_)
      shape.addRoundedRect(end, 8, 8);
    else
      shape.addEllipse(end);
    painter->fillPath(shape, surfaceAlt_);
    if (signal_) painter->strokePath(shape, pen(borderStrong_, 1, Qt::FlatCap));
  }

  QPainterPath laptop;
  laptop.addRoundedRect(QRectF(50, 187, 28, 20), 3, 3);
  laptop.moveTo(45, 212);
  laptop.lineTo(83, 212);
  painter->strokePath(laptop, pen(text_, w, Qt::RoundCap));

  QPainterPath globe;
  globe.addEllipse(QRectF(270, 186, 28, 28));
  globe.addEllipse(QRectF(277, 186, 14, 28));
  globe.moveTo(270, 200);
  globe.lineTo(298, 200);
  painter->strokePath(globe, pen(text_, w, Qt::RoundCap));
}

TapPressLoop::TapPressLoop(QObject* parent) : TapPressLoop(&MotionClock::now, parent) {}

TapPressLoop::TapPressLoop(Clock clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {
  connect(&wait_, &QAbstractAnimation::finished, this, &TapPressLoop::tick);
  restart();
}

void TapPressLoop::setRunning(bool running) {
  if (running_ == running) return;
  const bool was = looping();
  running_ = running;
  Q_EMIT inputsChanged();
  if (was != looping()) restart();
}

void TapPressLoop::setReduceMotion(bool reduceMotion) {
  if (reduceMotion_ == reduceMotion) return;
  const bool was = looping();
  reduceMotion_ = reduceMotion;
  Q_EMIT inputsChanged();
  if (was != looping()) restart();
}

void TapPressLoop::restart() {
  wait_.stop();
  startedAt_ = clock_();
  setPressed(true);
  tick();
}

void TapPressLoop::tick() {
  if (!looping()) {
    wait_.stop();
    return;
  }
  const double elapsed = std::max(0.0, clock_() - startedAt_);
  // Whole periods since the start, each one toggle: an even count is pressed. A small
  // tolerance keeps a timer that fires a hair early from waiting a whole period more.
  const auto periods = static_cast<long long>(std::floor(elapsed / kPeriod + 1e-9));
  setPressed(periods % 2 == 0);
  const double next = static_cast<double>(periods + 1) * kPeriod - elapsed;
  wait_.stop();
  wait_.setDuration(std::max(1, static_cast<int>(std::ceil(next * 1000))));
  wait_.start();
}

void TapPressLoop::setPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  Q_EMIT pressedChanged();
}

}  // namespace design
