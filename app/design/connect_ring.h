// The connect ring's decisions: its phase, the counters and times that drive its pop, shake,
// ripples and haptics, the two marks' timelines and geometry, and when their frame clock runs.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QVariantList>

#include "design/enums.h"
#include "design/motion_clock.h"
#include "model/values.h"

namespace design {

// The phase of a connection; `paused` (the plan is paused) only shows while there is no
// connection.
[[nodiscard]] HomeMarkPhase homeMarkPhase(const model::Conn& conn, bool paused);
[[nodiscard]] bool isBusy(HomeMarkPhase phase);
[[nodiscard]] bool isLive(HomeMarkPhase phase);

// The private state of one ring on screen; times are motion-clock seconds. The counters
// only count up: each change runs its animation or feedback once.
struct RingMemory {
  int pop = 0;
  int shakes = 0;
  int successes = 0;
  std::optional<double> arrived;    // the tunnel came up
  bool tapped = false;              // ends the idle hop of the logo
  std::optional<double> busySince;  // start of the current connecting or reasserting stretch
  bool operator==(const RingMemory&) const = default;
};

// The memory after `conn` changed from `old` at `now`. Under reduce motion no pop or
// shake is counted.
[[nodiscard]] RingMemory afterConnChange(RingMemory memory, const model::Conn& old,
                                         const model::Conn& conn, double now, bool reduceMotion);
// The memory of a ring that comes on screen showing `conn` at `now`: an existing connection
// skips its arrival ripple.
[[nodiscard]] RingMemory onScreen(RingMemory memory, const model::Conn& conn, double now);
// The error haptic plays when the connection turns into an error, not from one error to
// the next.
[[nodiscard]] bool errorHaptic(const model::Conn& old, const model::Conn& conn);

// The ring's label scale: 0.97 while pressed, except under reduce motion.
[[nodiscard]] double ringPressScale(bool pressed, bool reduceMotion);

// A palette token at an opacity.
struct Tint {
  QString token;
  double opacity = 1;
  bool operator==(const Tint&) const = default;
};

// One ripple of the pulse mark; progress in [0, 1).
struct Ripple {
  int id = 0;
  double progress = 0;
  bool operator==(const Ripple&) const = default;
};

// The pulse look's mark: sizes are in units of d / 312.
struct PulseMark {
  static constexpr double kDesignSide = 312;
  static constexpr double kDisc = 152;
  // The tip offset of the connected logo.
  static constexpr double kLiveTip = 6.18;

  // Whether its frame clock runs.
  [[nodiscard]] static bool animating(HomeMarkPhase phase, bool arrived, bool reduceMotion,
                                      bool motionPaused);
  // The ripples at `t0`, by the busy stretch's start and the arrival time.
  [[nodiscard]] static QList<Ripple> ripples(HomeMarkPhase phase, double t0,
                                             std::optional<double> since,
                                             std::optional<double> arrived, bool reduceMotion);
  // A ripple's scale (1 to 2.05, a cubic ease-out) and opacity (a quick fade-in, then a
  // linear fade-out).
  [[nodiscard]] static double rippleScale(double progress);
  [[nodiscard]] static double rippleOpacity(double progress);
  // The logo's tip offset at `t0`.
  [[nodiscard]] static double tipY(HomeMarkPhase phase, double t0, std::optional<double> since,
                                   bool reduceMotion);

  [[nodiscard]] static QString phaseColor(HomeMarkPhase phase);
  [[nodiscard]] static QString logoColor(HomeMarkPhase phase);
  // Borders of the outer, middle and inner ring.
  [[nodiscard]] static QList<Tint> ringBorders(HomeMarkPhase phase);
  // The inner ring's fill; none is clear.
  [[nodiscard]] static std::optional<QString> innerFill(HomeMarkPhase phase);
};

// The signal look's mark.
struct SignalMark {
  static constexpr double kCorner = 8;

  [[nodiscard]] static bool animating(HomeMarkPhase phase, bool reduceMotion, bool motionPaused);
  [[nodiscard]] static QString tone(HomeMarkPhase phase);
  [[nodiscard]] static QString logoColor(HomeMarkPhase phase);
  [[nodiscard]] static QString plateFill(HomeMarkPhase phase);
  [[nodiscard]] static QString border(HomeMarkPhase phase);
  [[nodiscard]] static QString targetStroke(HomeMarkPhase phase);

  // `s`: seconds since the busy stretch began.
  [[nodiscard]] static double tipY(HomeMarkPhase phase, double s, bool reduceMotion);
  // The reticle breathes between 0.45 and 1 while the arc turns.
  [[nodiscard]] static double reticleOpacity(double s, bool moving);
  // The arc's rotation in degrees clockwise from three o'clock, and the share of the circle
  // it covers.
  [[nodiscard]] static double arcRotation(double s, bool moving);
  [[nodiscard]] static double arcLength(bool reduceMotion);

  [[nodiscard]] static double leg(double d) { return 22 * d / 200; }
  [[nodiscard]] static double target(double d) { return 0.74 * d; }
  [[nodiscard]] static double tick(double d) { return 0.045 * d; }
  [[nodiscard]] static QSizeF logoFrame(double d) { return {0.4 * d, 0.4 * d * 68 / 60}; }
};

// Four corner brackets, each a leg, a quadratic turn about the corner and a second leg.
[[nodiscard]] QPainterPath reticlePath(const QRectF& rect, double radius, double leg);
// Four ticks of `length` across the midpoints of the edges, half outside.
[[nodiscard]] QPainterPath ticksPath(const QRectF& rect, double length);

// One ring on screen: QML's `RingState`. The host sets `conn`, `paused`, `look` and
// `motionPaused` and calls `appear()` once the ring is on screen; from then on every change
// of `conn` runs the change table, and the haptics play through core::UIFeedback. The
// frame clock runs only while the current mark moves. UI thread.
class RingState : public QObject {
  Q_OBJECT
  Q_PROPERTY(model::Conn conn READ conn WRITE setConn NOTIFY connChanged)
  Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY phaseChanged)
  Q_PROPERTY(design::AppStyle look READ look WRITE setLook NOTIFY lookChanged)
  Q_PROPERTY(bool motionPaused READ motionPaused WRITE setMotionPaused NOTIFY motionPausedChanged)
  // The side of the square the mark fills; the button's hit test reads it.
  Q_PROPERTY(double side MEMBER side_ NOTIFY sideChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
  Q_PROPERTY(design::HomeMarkPhase phase READ phase NOTIFY phaseChanged)
  // Each trigger has its own signal: an animation keyed to one runs only when it moves.
  Q_PROPERTY(int pop READ pop NOTIFY popChanged)
  Q_PROPERTY(int shakes READ shakes NOTIFY shakesChanged)
  Q_PROPERTY(bool idle READ idle NOTIFY idleChanged)
  Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
  // The frame's moment and what the marks draw at it.
  Q_PROPERTY(QVariantList ripples READ rippleList NOTIFY frameChanged)
  Q_PROPERTY(double pulseTip READ pulseTip NOTIFY frameChanged)
  Q_PROPERTY(double signalTip READ signalTip NOTIFY frameChanged)
  Q_PROPERTY(double reticleOpacity READ reticleOpacity NOTIFY frameChanged)
  Q_PROPERTY(double arcRotation READ arcRotation NOTIFY frameChanged)
  // The tokens the current mark paints with; a Tint is {token, opacity}.
  Q_PROPERTY(QVariantList pulseRings READ pulseRings NOTIFY phaseChanged)
  Q_PROPERTY(QString pulseFill READ pulseFill NOTIFY phaseChanged)
  Q_PROPERTY(QString pulseColor READ pulseColor NOTIFY phaseChanged)
  Q_PROPERTY(QString pulseLogo READ pulseLogo NOTIFY phaseChanged)
  Q_PROPERTY(QString signalTone READ signalTone NOTIFY phaseChanged)
  Q_PROPERTY(QString signalLogo READ signalLogo NOTIFY phaseChanged)
  Q_PROPERTY(QString signalPlate READ signalPlate NOTIFY phaseChanged)
  Q_PROPERTY(QString signalBorder READ signalBorder NOTIFY phaseChanged)
  Q_PROPERTY(QString signalTarget READ signalTarget NOTIFY phaseChanged)

 public:
  using Now = std::function<double()>;
  explicit RingState(QObject* parent = nullptr);
  // `now` for tests; the motion clock otherwise.
  explicit RingState(Now now, QObject* parent = nullptr);

  [[nodiscard]] const model::Conn& conn() const { return conn_; }
  void setConn(const model::Conn& conn);
  [[nodiscard]] bool paused() const { return paused_; }
  void setPaused(bool paused);
  [[nodiscard]] AppStyle look() const { return look_; }
  void setLook(AppStyle look);
  [[nodiscard]] bool motionPaused() const { return motionPaused_; }
  void setMotionPaused(bool paused);
  [[nodiscard]] bool reduceMotion() const;

  [[nodiscard]] HomeMarkPhase phase() const { return homeMarkPhase(conn_, paused_); }
  [[nodiscard]] const RingMemory& memory() const { return memory_; }
  [[nodiscard]] int pop() const { return memory_.pop; }
  [[nodiscard]] int shakes() const { return memory_.shakes; }
  // The logo hops until the first tap, in phase off.
  [[nodiscard]] bool idle() const { return !memory_.tapped && phase() == HomeMarkPhase::off; }
  [[nodiscard]] bool ticking() const { return clock_.running(); }
  // The time of the frame being drawn.
  [[nodiscard]] double frameTime() const { return frameTime_; }

  [[nodiscard]] QList<Ripple> ripples() const;
  [[nodiscard]] QVariantList rippleList() const;
  [[nodiscard]] double pulseTip() const;
  [[nodiscard]] double signalTip() const;
  [[nodiscard]] double reticleOpacity() const;
  [[nodiscard]] double arcRotation() const;

  [[nodiscard]] QVariantList pulseRings() const;
  // Empty for a clear fill.
  [[nodiscard]] QString pulseFill() const {
    return PulseMark::innerFill(phase()).value_or(QString());
  }
  [[nodiscard]] QString pulseColor() const { return PulseMark::phaseColor(phase()); }
  [[nodiscard]] QString pulseLogo() const { return PulseMark::logoColor(phase()); }
  [[nodiscard]] QString signalTone() const { return SignalMark::tone(phase()); }
  [[nodiscard]] QString signalLogo() const { return SignalMark::logoColor(phase()); }
  [[nodiscard]] QString signalPlate() const { return SignalMark::plateFill(phase()); }
  [[nodiscard]] QString signalBorder() const { return SignalMark::border(phase()); }
  [[nodiscard]] QString signalTarget() const { return SignalMark::targetStroke(phase()); }

  // Whether a point of the d × d label takes a tap: the whole square in the signal look, a
  // centred circle of 0.82 d in the pulse look, so the corners outside the rings do not.
  Q_INVOKABLE [[nodiscard]] bool hits(double x, double y, double d) const;
  // As the button's containment mask, for the current side.
  Q_INVOKABLE [[nodiscard]] bool contains(const QPointF& point) const {
    return hits(point.x(), point.y(), side_);
  }
  // The label's scale while pressed or not.
  Q_INVOKABLE [[nodiscard]] double pressScale(bool pressed) const;

  // The ring is on screen: its private state starts now.
  Q_INVOKABLE void appear();
  // A tap: ends the idle hop (the host runs its action).
  Q_INVOKABLE void tap();
  // The button went down: a light impact.
  Q_INVOKABLE void press();

 Q_SIGNALS:
  void connChanged();
  void phaseChanged();
  void lookChanged();
  void motionPausedChanged();
  void sideChanged();
  void reduceMotionChanged();
  void memoryChanged();
  void popChanged();
  void shakesChanged();
  void idleChanged();
  void tickingChanged();
  void frameChanged();

 private:
  [[nodiscard]] double busySeconds() const;
  [[nodiscard]] bool wantsFrames() const;
  // Starts or stops the frame clock and reads the time once.
  void refresh();
  void setMemory(const RingMemory& memory);

  Now now_;
  FrameClock clock_;
  model::Conn conn_;
  bool paused_ = false;
  AppStyle look_ = AppStyle::pulse;
  bool motionPaused_ = false;
  double side_ = 0;
  bool appeared_ = false;
  RingMemory memory_;
  double frameTime_ = 0;
};

}  // namespace design
