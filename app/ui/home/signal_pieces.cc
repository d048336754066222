/*
 * Turns a connection phase into a look and draws that look from a clock reading. signalPhaseLook
 * is the single table of colours, lamp kinds and dashes, and the rule functions take the time as
 * an argument, so equal inputs give equal pictures. The lamp state owns a one-shot timer and
 * re-arms it for each half-second while the lamp blinks. The trace item has no timer: it repaints
 * when a property changes, so whoever sets its time moves it. busy() must name the same phases the
 * table marks as blinking and marching, since the motion rules ask busy() and not the table.
 */
#include "ui/home/signal_pieces.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>

#include "design/motion_clock.h"

namespace ui {

using namespace Qt::StringLiterals;

namespace {

constexpr double kLineWidth = 1.5;
// Must match the beat in lit(), which flips each half-second by counting 2 * t.
constexpr double kBlinkPeriod = 0.5;

// x minus x truncated toward zero.
double frac(double x) { return x - std::trunc(x); }

bool busy(HomeMarkPhase phase) {
  return phase == HomeMarkPhase::connecting || phase == HomeMarkPhase::reasserting;
}

}  // namespace

SignalPhaseLook signalPhaseLook(HomeMarkPhase phase) {
  using Lamp = SignalPhaseLook::Lamp;
  const QList<double> dots{2, 6};
  const QList<double> dashes{6, 6};
  switch (phase) {
    case HomeMarkPhase::off:
    case HomeMarkPhase::disconnecting:
      return {u"textSecondary"_s, Lamp::hollow, u"borderStrong"_s, dots, false};
    case HomeMarkPhase::connecting:
      return {u"accent"_s, Lamp::blinking, u"accent"_s, dashes, true};
    case HomeMarkPhase::on:
      return {u"accent"_s, Lamp::filled, u"accent"_s, {}, false};
    case HomeMarkPhase::reasserting:
      return {u"ringReasserting"_s, Lamp::blinking, u"ringReasserting"_s, dashes, true};
    case HomeMarkPhase::error:
      return {u"ringError"_s, Lamp::filled, u"ringError"_s, dots, false};
    case HomeMarkPhase::paused:
      return {u"textTertiary"_s, Lamp::hollow, u"borderStrong"_s, dots, false};
  }
  // Reached only by a value outside the enumerators, which then looks like off.
  return {u"textSecondary"_s, Lamp::hollow, u"borderStrong"_s, dots, false};
}

bool SignalLampRules::lit(HomeMarkPhase phase, bool reduceMotion, double t) {
  switch (signalPhaseLook(phase).lamp) {
    case SignalPhaseLook::Lamp::filled:
      return true;
    case SignalPhaseLook::Lamp::hollow:
      return false;
    case SignalPhaseLook::Lamp::blinking:
      break;
  }
  if (reduceMotion) return true;
  // Counts half-seconds: t = 1.2 gives 2, which is even, so the lamp is lit; t = 1.7 gives 3, so
  // it is dark.
  const auto n = static_cast<long long>(std::trunc(2 * t));
  return n % 2 == 0;
}

std::optional<double> SignalLampRules::period(HomeMarkPhase phase, bool reduceMotion, bool hidden) {
  if (busy(phase) && !reduceMotion && !hidden) return kBlinkPeriod;
  return std::nullopt;
}

double SignalTraceRules::dashPhase(HomeMarkPhase phase, bool reduceMotion, double t) {
  if (!busy(phase) || reduceMotion) return 0;
  // The 12 is the sum of the busy dashes, 6 on and 6 off, so the wrap from one period to the next
  // shows no jump. At t = 0.15 a quarter of the period has passed and the phase is -3.
  return -12 * frac(t / kDashPeriod);
}

// With a node the line stops at the node's centre, half its 8-point side up, where the node
// painted later covers the line's round end.
double SignalTraceRules::lineBottom(double height, bool node) { return node ? height - 4 : height; }

std::optional<double> SignalTraceRules::squareY(HomeMarkPhase phase, bool node, double height,
                                                bool reduceMotion, double t) {
  if (!node || phase != HomeMarkPhase::on) return std::nullopt;
  double u = 0.5;
  if (!reduceMotion) {
    const double v = frac(t / kSquarePeriod);
    // Speeds up over the first half and slows down over the second. At height 60 the travel is 46,
    // so v = 0.25 gives u = 0.125 and a top of 5.75, and v = 0.75 gives u = 0.875 and 40.25.
    u = v < 0.5 ? 2 * v * v : 1 - std::pow(2 - 2 * v, 2) / 2;
  }
  // The 14 is the node's side of 8 plus the square's 6, so at the end of the trip the square's
  // bottom meets the node's top. The max keeps a shorter trace from giving a negative position.
  return std::max(height - 14, 0.0) * u;
}

bool SignalTraceRules::moving(HomeMarkPhase phase, bool node, bool reduceMotion, bool hidden) {
  if (reduceMotion || hidden) return false;
  // Has to cover each case where dashPhase or squareY depends on t, or that motion would stand
  // still.
  return busy(phase) || (phase == HomeMarkPhase::on && node);
}

// ---- Lamp ----

SignalLampState::SignalLampState(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &SignalLampState::tick);
  readClock();
}

void SignalLampState::setPhase(HomeMarkPhase phase) {
  if (phase_ == phase) return;
  phase_ = phase;
  update(true);
}

void SignalLampState::setReduceMotion(bool on) {
  if (reduceMotion_ == on) return;
  reduceMotion_ = on;
  update(true);
}

void SignalLampState::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  // Hidden, the lamp stops at the face it has.
  update(!hidden);
}

// Stops the pending tick first, because schedule() leaves the timer alone when the new state needs
// none and the old tick would still fire. Signals last, so readers of `ticking` see the new timer
// state.
void SignalLampState::update(bool read) {
  timer_.stop();
  if (read) readClock();
  schedule();
  Q_EMIT changed();
}

void SignalLampState::tick() {
  readClock();
  schedule();
}

void SignalLampState::readClock() {
  const bool lit = SignalLampRules::lit(phase_, reduceMotion_, design::MotionClock::now());
  if (lit == lit_) return;
  lit_ = lit;
  Q_EMIT litChanged();
}

void SignalLampState::schedule() {
  const std::optional<double> period = SignalLampRules::period(phase_, reduceMotion_, hidden_);
  if (!period) return;
  // To the next half-second of the clock, so the face changes on the beat.
  const double now = design::MotionClock::now();
  const double next = (std::floor(now / *period) + 1) * *period;
  // Rounds up so that the tick is not asked for before the beat, and waits at least 1 ms. At now =
  // 3.25 the next beat is 3.5 and the wait 250 ms.
  timer_.start(std::max(1, static_cast<int>(std::ceil((next - now) * 1000))));
}

// ---- Trace ----

SignalTraceItem::SignalTraceItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &SignalTraceItem::changed, this, [this] { QQuickItem::update(); });
}

template <class T>
void SignalTraceItem::set(T& field, const T& value) {
  // An equal value ends here, without a signal or a repaint.
  if (field == value) return;
  field = value;
  Q_EMIT changed();
}

void SignalTraceItem::setPhase(HomeMarkPhase phase) { set(phase_, phase); }
void SignalTraceItem::setNode(bool node) { set(node_, node); }
void SignalTraceItem::setReduceMotion(bool on) { set(reduceMotion_, on); }
void SignalTraceItem::setTime(double time) { set(time_, time); }
void SignalTraceItem::setColor(const QColor& color) { set(color_, color); }
void SignalTraceItem::setAccent(const QColor& color) { set(accent_, color); }

void SignalTraceItem::paint(QPainter* painter) {
  const double w = width();
  const double h = height();
  if (w <= 0 || h <= 0) return;
  const double mx = w / 2;
  // Only the dashes are taken from the look; the line and node are painted in color_ and the
  // square in accent_.
  const SignalPhaseLook look = signalPhaseLook(phase_);
  painter->setRenderHint(QPainter::Antialiasing);

  QPen pen(color_, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  if (!look.dashes.isEmpty()) {
    // The painter measures dashes in line widths, and wants the offset forward into the
    // pattern: a negative phase is the same offset one whole pattern on.
    QList<qreal> pattern;
    double period = 0;
    for (const double dash : look.dashes) {
      pattern.append(dash / kLineWidth);
      period += dash;
    }
    pen.setDashPattern(pattern);
    // fmod keeps the sign, so a phase of -3 stays -3 and becomes 9 once the 12-point pattern is
    // added; in line widths that is 6.
    double offset = std::fmod(SignalTraceRules::dashPhase(phase_, reduceMotion_, time_), period);
    if (offset < 0) offset += period;
    pen.setDashOffset(offset / kLineWidth);
  }
  painter->setPen(pen);
  painter->drawLine(QPointF(mx, 0), QPointF(mx, SignalTraceRules::lineBottom(h, node_)));

  painter->setPen(Qt::NoPen);
  if (node_) {
    const double s = SignalTraceRules::kNodeSide;
    painter->setBrush(color_);
    painter->drawRoundedRect(QRectF(mx - s / 2, h - s, s, s), 1.5, 1.5);
  }
  if (const std::optional<double> y =
          SignalTraceRules::squareY(phase_, node_, h, reduceMotion_, time_)) {
    const double s = SignalTraceRules::kSquareSide;
    painter->setBrush(accent_);
    painter->drawRoundedRect(QRectF(mx - s / 2, *y, s, s), 1, 1);
  }
}

}  // namespace ui
