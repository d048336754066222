/*
 * Decides what the connect ring shows and when it moves. Free functions and the two marks' static
 * functions compute phases, colours and timelines from their arguments alone, while RingState
 * holds the connection, the memory and one frame time. A new connection first updates the memory,
 * then raises signals, and refresh() finally starts or stops the clock and re-reads the time. The
 * drawing getters work from that stored time, so values read for one frame agree. Before appear()
 * is called, connection changes leave the memory alone and play no haptics.
 */
#include "design/connect_ring.h"

#include <cmath>
#include <numbers>

#include "core/compat.h"
#include "design/system_traits.h"

namespace design {

using namespace Qt::StringLiterals;
using Kind = model::Conn::Kind;
using Phase = HomeMarkPhase;

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// The part above the floor, in [0, 1) for negative input too: 1.25 gives 0.25 and -0.25 gives
// 0.75.
double fraction(double x) { return x - std::floor(x); }

bool busy(const model::Conn& conn) {
  return conn.is(Kind::connecting) || conn.is(Kind::reasserting);
}

}  // namespace

// A paused plan replaces only off and error; a connection that is up or in transition keeps its
// own phase.
HomeMarkPhase homeMarkPhase(const model::Conn& conn, bool paused) {
  switch (conn.kind()) {
    case Kind::disconnected:
      return paused ? Phase::paused : Phase::off;
    case Kind::connecting:
      return Phase::connecting;
    case Kind::connected:
      return Phase::on;
    case Kind::reasserting:
      return Phase::reasserting;
    case Kind::disconnecting:
      return Phase::disconnecting;
    case Kind::error:
      return paused ? Phase::paused : Phase::error;
  }
  return Phase::off;
}

bool isBusy(HomeMarkPhase phase) {
  return phase == Phase::connecting || phase == Phase::reasserting;
}

bool isLive(HomeMarkPhase phase) { return phase == Phase::on || phase == Phase::reasserting; }

// Works on a copy, so the caller can compare old and new counters to decide which feedback to run.
// `busySince` stays set after a busy stretch ends; the timelines use it only in busy phases, and
// the next stretch overwrites it.
RingMemory afterConnChange(RingMemory m, const model::Conn& old, const model::Conn& conn,
                           double now, bool reduceMotion) {
  switch (conn.kind()) {
    case Kind::connected:
      // Recovery from reasserting keeps the old arrival time, so the arrival ripple does not play
      // again.
      if (old.is(Kind::reasserting)) break;
      // Only connecting to connected counts as a success. Reaching connected straight from
      // disconnected records an arrival, but gives no pop or success haptic.
      if (old.is(Kind::connecting)) {
        ++m.successes;
        if (!reduceMotion) ++m.pop;
      }
      m.arrived = now;
      break;
    case Kind::error:
      if (!reduceMotion) ++m.shakes;
      m.arrived.reset();
      break;
    case Kind::disconnected:
    case Kind::disconnecting:
      m.arrived.reset();
      break;
    case Kind::connecting:
      m.arrived.reset();
      // A move between connecting and reasserting keeps the start time, so the running waves do
      // not jump.
      if (!busy(old)) m.busySince = now;
      break;
    case Kind::reasserting:
      if (!busy(old)) m.busySince = now;
      break;
  }
  return m;
}

RingMemory onScreen(RingMemory m, const model::Conn& conn, double now) {
  // Two seconds back: past the arrival ripple, into the idle one.
  if (conn.is(Kind::connected) || conn.is(Kind::reasserting)) m.arrived = now - 2;
  // A stretch already under way counts from the moment the ring appears, not from its real start.
  if (busy(conn)) m.busySince = now;
  return m;
}

bool errorHaptic(const model::Conn& old, const model::Conn& conn) {
  return !old.is(Kind::error) && conn.is(Kind::error);
}

// ---- Pulse mark ----

bool PulseMark::animating(HomeMarkPhase phase, bool arrived, bool reduceMotion, bool motionPaused) {
  if (reduceMotion || motionPaused) return false;
  // The connected phase keeps the clock running for as long as an arrival is set, because its idle
  // ripple repeats.
  return isBusy(phase) || (phase == Phase::on && arrived);
}

QList<Ripple> PulseMark::ripples(HomeMarkPhase phase, double t0, std::optional<double> since,
                                 std::optional<double> arrived, bool reduceMotion) {
  QList<Ripple> out;
  if (reduceMotion) return out;
  if (isBusy(phase)) {
    // Two waves of 1.6 s, half a period apart. After 1.2 s, p is 0.75: the first is at 0.75 and
    // the second at 0.25.
    const double p = (since ? t0 - *since : 0) / 1.6;
    // A start later than `t0` gives a negative p, which fraction() would wrap into a ripple
    // already well under way; the test drops it.
    if (p >= 0) out.push_back({0, fraction(p)});
    if (p - 0.5 >= 0) out.push_back({1, fraction(p - 0.5)});
  } else if (phase == Phase::on && arrived) {
    const double a = t0 - *arrived;
    // The arrival ripple plays once, from 0.16 s to 1.36 s: at 0.76 s it is halfway. The idle
    // ripple follows from 1.6 s and repeats every 4.2 s, so at 3.7 s it is halfway too.
    if (a > 0.16 && a < 1.36) out.push_back({2, (a - 0.16) / 1.2});
    if (a > 1.6) out.push_back({3, fraction((a - 1.6) / 4.2)});
  }
  return out;
}

// Most of the growth comes early: progress 0.5 already gives about 1.92.
double PulseMark::rippleScale(double q) { return 1 + 1.05 * (1 - std::pow(1 - q, 3)); }

double PulseMark::rippleOpacity(double q) {
  // Both branches give 0.6 at q = 0.06, so the peak has no step. At q = 0.53 the opacity is down
  // to 0.3.
  return q < 0.06 ? 0.6 * (q / 0.06) : 0.6 * (1 - (q - 0.06) / 0.94);
}

double PulseMark::tipY(HomeMarkPhase phase, double t0, std::optional<double> since,
                       bool reduceMotion) {
  if (isLive(phase)) return kLiveTip;
  if (phase != Phase::connecting) return 0;
  if (reduceMotion) return 3;
  const double s = since ? t0 - *since : 0;
  // Swings between -1.4 and 3.4 every 1.4 s. The 0.254 s shift makes the value almost 0 at s = 0,
  // so the tip leaves its resting place without a jump.
  return (0.5 - 0.5 * std::cos(kTau * (s + 0.254) / 1.4)) * 4.8 - 1.4;
}

QString PulseMark::phaseColor(HomeMarkPhase phase) {
  if (phase == Phase::error) return u"ringError"_s;
  if (phase == Phase::reasserting) return u"ringReasserting"_s;
  return u"ringConnected"_s;
}

QString PulseMark::logoColor(HomeMarkPhase phase) {
  switch (phase) {
    case Phase::paused:
      return u"textTertiary"_s;
    case Phase::reasserting:
      return u"ringReasserting"_s;
    case Phase::on:
      return u"ringConnected"_s;
    default:
      return u"text"_s;
  }
}

// A live ring uses one colour that strengthens inwards. Otherwise the rings are plain track,
// except that connecting lights the middle one and an error the inner one.
QList<Tint> PulseMark::ringBorders(HomeMarkPhase phase) {
  const QString color = phaseColor(phase);
  if (isLive(phase)) return {{color, 0.13}, {color, 0.24}, {color, 0.42}};
  const Tint track{u"ringTrack"_s};
  return {track, phase == Phase::connecting ? Tint{u"ringConnected"_s, 0.24} : track,
          phase == Phase::error ? Tint{color, 0.42} : track};
}

std::optional<QString> PulseMark::innerFill(HomeMarkPhase phase) {
  if (phase == Phase::on) return u"accentSoft"_s;
  if (phase == Phase::reasserting) return u"warningSoft"_s;
  return std::nullopt;
}

// ---- Signal mark ----

bool SignalMark::animating(HomeMarkPhase phase, bool reduceMotion, bool motionPaused) {
  // Unlike the pulse mark, a connected signal mark is still and needs no frames.
  return isBusy(phase) && !reduceMotion && !motionPaused;
}

QString SignalMark::tone(HomeMarkPhase phase) {
  switch (phase) {
    case Phase::connecting:
    case Phase::on:
      return u"accent"_s;
    case Phase::reasserting:
      return u"ringReasserting"_s;
    case Phase::error:
      return u"ringError"_s;
    case Phase::paused:
      return u"textTertiary"_s;
    case Phase::off:
    case Phase::disconnecting:
      break;
  }
  return u"textSecondary"_s;
}

QString SignalMark::logoColor(HomeMarkPhase phase) {
  switch (phase) {
    case Phase::off:
    case Phase::paused:
      return u"textSecondary"_s;
    case Phase::on:
      return u"accent"_s;
    case Phase::reasserting:
      return u"ringReasserting"_s;
    default:
      return u"text"_s;
  }
}

QString SignalMark::plateFill(HomeMarkPhase phase) {
  return phase == Phase::on ? u"accentSoft"_s : u"surface"_s;
}

QString SignalMark::border(HomeMarkPhase phase) {
  if (phase == Phase::paused) return u"textTertiary"_s;
  return phase == Phase::on ? u"accentLine"_s : u"borderStrong"_s;
}

QString SignalMark::targetStroke(HomeMarkPhase phase) {
  return phase == Phase::on ? u"accentLine"_s : u"border"_s;
}

double SignalMark::tipY(HomeMarkPhase phase, double s, bool reduceMotion) {
  if (isLive(phase)) return PulseMark::kLiveTip;
  if (phase != Phase::connecting) return 0;
  if (reduceMotion) return 3;
  // Starts at 0, peaks at 3 after 0.55 s and is back at 0 after 1.1 s.
  return 1.5 - 1.5 * std::cos(kTau * s / 1.1);
}

double SignalMark::reticleOpacity(double s, bool moving) {
  // Starts at 1, the same as the still value, and reaches 0.45 after 0.6 s, so starting to move
  // causes no flash.
  return moving ? 0.725 + 0.275 * std::cos(kTau * s / 1.2) : 1;
}

double SignalMark::arcRotation(double s, bool moving) {
  // One turn takes 1.2 s and begins at twelve o'clock, which is -90 here. After 0.3 s the angle is
  // 0; a still arc stays at -90.
  const double p = moving ? fraction(s / 1.2) : 0;
  return p * 360 - 90;
}

double SignalMark::arcLength(bool reduceMotion) { return reduceMotion ? 0.75 : 0.22; }

// Runs clockwise from the top left, with a moveTo before each bracket so that they stay separate.
// `leg` is measured from the corner and includes the turn: leg 22 and radius 8 leave 14 of
// straight line. A leg shorter than the radius would make the line double back.
QPainterPath reticlePath(const QRectF& r, double radius, double leg) {
  QPainterPath path;
  const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  path.moveTo(l, t + leg);
  path.lineTo(l, t + radius);
  path.quadTo(l, t, l + radius, t);
  path.lineTo(l + leg, t);
  path.moveTo(rt - leg, t);
  path.lineTo(rt - radius, t);
  path.quadTo(rt, t, rt, t + radius);
  path.lineTo(rt, t + leg);
  path.moveTo(rt, b - leg);
  path.lineTo(rt, b - radius);
  path.quadTo(rt, b, rt - radius, b);
  path.lineTo(rt - leg, b);
  path.moveTo(l + leg, b);
  path.lineTo(l + radius, b);
  path.quadTo(l, b, l, b - radius);
  path.lineTo(l, b - leg);
  return path;
}

// A length of 9 on an edge at 0 runs from -4.5 to 4.5.
QPainterPath ticksPath(const QRectF& r, double length) {
  const double h = length / 2;
  const QPointF c = r.center();
  QPainterPath path;
  path.moveTo(c.x(), r.top() - h);
  path.lineTo(c.x(), r.top() + h);
  path.moveTo(c.x(), r.bottom() - h);
  path.lineTo(c.x(), r.bottom() + h);
  path.moveTo(r.left() - h, c.y());
  path.lineTo(r.left() + h, c.y());
  path.moveTo(r.right() - h, c.y());
  path.lineTo(r.right() + h, c.y());
  return path;
}

// ---- One ring on screen ----

RingState::RingState(QObject* parent) : RingState(&MotionClock::now, parent) {}

RingState::RingState(Now now, QObject* parent) : QObject(parent), now_(std::move(now)) {
  frameTime_ = now_();
  connect(&clock_, &FrameClock::timeChanged, this, [this] {
    // The time is stored before the signal, since the getters that listeners call read
    // `frameTime_`.
    frameTime_ = now_();
    Q_EMIT frameChanged();
  });
  auto& traits = SystemTraits::shared();
  connect(&traits, &SystemTraits::reduceMotionChanged, this, [this] {
    Q_EMIT reduceMotionChanged();
    refresh();
  });
}

bool RingState::reduceMotion() const { return SystemTraits::shared().reduceMotion(); }

void RingState::setConn(const model::Conn& conn) {
  if (conn == conn_) return;
  const model::Conn old = std::exchange(conn_, conn);
  // `conn_` already holds the new value here, so the earlier phase has to be worked out from
  // `old`.
  const HomeMarkPhase before = homeMarkPhase(old, paused_);
  // Before the ring appears the change leaves no trace in the memory; appear() builds it from
  // whatever connection is then current.
  if (appeared_) {
    const RingMemory next = afterConnChange(memory_, old, conn, now_(), reduceMotion());
    // Successes are counted apart from pops, so this haptic plays under reduce motion as well.
    if (next.successes != memory_.successes) core::UIFeedback::play(core::Haptic::success);
    if (errorHaptic(old, conn)) core::UIFeedback::play(core::Haptic::error);
    setMemory(next);
  }
  Q_EMIT connChanged();
  // The phase can stay the same across a change: with a paused plan, disconnected to error remains
  // paused, although the shake and the error haptic still run.
  if (phase() != before) {
    Q_EMIT phaseChanged();
    Q_EMIT idleChanged();
  }
  refresh();
}

void RingState::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Also the notify signal of `paused`, so it is raised even when the connection hides the pause
  // and the phase is unchanged.
  Q_EMIT phaseChanged();
  Q_EMIT idleChanged();
  refresh();
}

void RingState::setLook(AppStyle look) {
  if (look == look_) return;
  look_ = look;
  Q_EMIT lookChanged();
  // The look selects whose animation rule applies: a connected ring can tick in the pulse look but
  // not in the signal look.
  refresh();
}

void RingState::setMotionPaused(bool paused) {
  if (paused == motionPaused_) return;
  motionPaused_ = paused;
  Q_EMIT motionPausedChanged();
  refresh();
}

// Stores the new memory before any signal, then raises only the triggers that moved. It does not
// touch the clock, so a caller that changes `arrived` must call refresh() afterwards.
void RingState::setMemory(const RingMemory& memory) {
  if (memory == memory_) return;
  const RingMemory old = std::exchange(memory_, memory);
  Q_EMIT memoryChanged();
  if (old.pop != memory_.pop) Q_EMIT popChanged();
  if (old.shakes != memory_.shakes) Q_EMIT shakesChanged();
  if (old.tapped != memory_.tapped) Q_EMIT idleChanged();
}

void RingState::appear() {
  if (appeared_) return;
  appeared_ = true;
  // Starts from blank memory, so counters begin at zero and a tap made before this is forgotten.
  setMemory(onScreen(RingMemory{}, conn_, now_()));
  refresh();
}

void RingState::tap() {
  RingMemory next = memory_;
  next.tapped = true;
  setMemory(next);
}

void RingState::press() { core::UIFeedback::play(core::Haptic::lightImpact); }

bool RingState::wantsFrames() const {
  if (!appeared_) return false;
  if (look_ == AppStyle::signal)
    return SignalMark::animating(phase(), reduceMotion(), motionPaused_);
  return PulseMark::animating(phase(), memory_.arrived.has_value(), reduceMotion(), motionPaused_);
}

void RingState::refresh() {
  // Read before setRunning(), so that the signal fires only on a real start or stop.
  const bool was = clock_.running();
  clock_.setRunning(wantsFrames());
  if (clock_.running() != was) Q_EMIT tickingChanged();
  // Still or moving, the drawing reads the present once per change.
  frameTime_ = now_();
  Q_EMIT frameChanged();
}

double RingState::busySeconds() const {
  return memory_.busySince ? frameTime_ - *memory_.busySince : 0;
}

QList<Ripple> RingState::ripples() const {
  return PulseMark::ripples(phase(), frameTime_, memory_.busySince, memory_.arrived,
                            reduceMotion());
}

QVariantList RingState::rippleList() const {
  QVariantList out;
  for (const Ripple& r : ripples())
    out.push_back(QVariantMap{{u"id"_s, r.id},
                              {u"scale"_s, PulseMark::rippleScale(r.progress)},
                              {u"opacity"_s, PulseMark::rippleOpacity(r.progress)}});
  return out;
}

double RingState::pulseTip() const {
  return PulseMark::tipY(phase(), frameTime_, memory_.busySince, reduceMotion());
}

double RingState::signalTip() const {
  return SignalMark::tipY(phase(), busySeconds(), reduceMotion());
}

double RingState::reticleOpacity() const {
  // `motionPaused_` is left out on purpose of the moving flag: pausing stops the clock, and the
  // mark holds its place at the last time read instead of snapping to rest.
  return SignalMark::reticleOpacity(busySeconds(), isBusy(phase()) && !reduceMotion());
}

double RingState::arcRotation() const {
  return SignalMark::arcRotation(busySeconds(), isBusy(phase()) && !reduceMotion());
}

QVariantList RingState::pulseRings() const {
  QVariantList out;
  for (const Tint& t : PulseMark::ringBorders(phase()))
    out.push_back(QVariantMap{{u"token"_s, t.token}, {u"opacity"_s, t.opacity}});
  return out;
}

bool RingState::hits(double x, double y, double d) const {
  if (x < 0 || y < 0 || x > d || y > d) return false;
  if (look_ == AppStyle::signal) return true;
  const double r = 0.41 * d;
  const double dx = x - d / 2, dy = y - d / 2;
  // Compares squares, so no root is needed. With d = 200 the radius is 82: (100, 20) is inside,
  // (30, 30) is not.
  return dx * dx + dy * dy <= r * r;
}

double RingState::pressScale(bool pressed) const { return ringPressScale(pressed, reduceMotion()); }

double ringPressScale(bool pressed, bool reduceMotion) {
  return pressed && !reduceMotion ? 0.97 : 1;
}

}  // namespace design
