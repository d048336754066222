// The signal look's instrument pieces: the status lamp that blinks while a connection is
// busy, and the trace whose stroke shows the phase, with its end node and travelling square.
#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QObject>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>

#include "design/enums.h"

namespace ui {

using design::HomeMarkPhase;

// How a phase shows on the lamp and the trace; colours are palette tokens.
struct SignalPhaseLook {
  enum class Lamp { hollow, blinking, filled };
  QString lampColor;
  Lamp lamp = Lamp::hollow;
  QString traceColor;
  // On and off lengths in points; empty for a solid line.
  QList<double> dashes;
  // The dashes march down the line.
  bool marching = false;
  bool operator==(const SignalPhaseLook&) const = default;
};
[[nodiscard]] SignalPhaseLook signalPhaseLook(HomeMarkPhase phase);

// Times are seconds on the views' motion clock, whose whole seconds stand for the
// reference epoch's.
struct SignalLampRules {
  SignalLampRules() = delete;
  // Filled phases are lit, hollow ones not; a blinking lamp is lit in even half-seconds,
  // and steadily under reduce motion.
  [[nodiscard]] static bool lit(HomeMarkPhase phase, bool reduceMotion, double t);
  // Ticks only while it blinks and may move: every half second; otherwise never.
  [[nodiscard]] static std::optional<double> period(HomeMarkPhase phase, bool reduceMotion,
                                                    bool hidden);
};

struct SignalTraceRules {
  SignalTraceRules() = delete;
  static constexpr double kDashPeriod = 0.6;    // one whole pattern of 12 points
  static constexpr double kSquarePeriod = 2.4;  // the square's trip from top to node
  static constexpr double kNodeSide = 8;
  static constexpr double kSquareSide = 6;

  // Marching dashes move one pattern toward the bottom every 0.6 s; still under reduce
  // motion and for every other stroke.
  [[nodiscard]] static double dashPhase(HomeMarkPhase phase, bool reduceMotion, double t);
  // Where the line ends: 4 points short of the bottom with a node.
  [[nodiscard]] static double lineBottom(double height, bool node);
  // The top of the travelling square of a connected trace with node, eased in and out over
  // 2.4 s; halfway and still under reduce motion; at the top of a trace under 14 high.
  // None when no square shows.
  [[nodiscard]] static std::optional<double> squareY(HomeMarkPhase phase, bool node, double height,
                                                     bool reduceMotion, double t);
  // The trace's clock runs only while something on it moves and motion is not paused.
  [[nodiscard]] static bool moving(HomeMarkPhase phase, bool node, bool reduceMotion, bool hidden);
};

// The lamp for the view: lit or hollow now, ticking on the half-second while it blinks.
class SignalLampState : public QObject {
  Q_OBJECT
  Q_PROPERTY(design::HomeMarkPhase phase READ phase WRITE setPhase NOTIFY changed)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
  Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY changed)
  Q_PROPERTY(QString color READ color NOTIFY changed)
  Q_PROPERTY(bool lit READ lit NOTIFY litChanged)
  Q_PROPERTY(bool ticking READ ticking NOTIFY changed)

 public:
  explicit SignalLampState(QObject* parent = nullptr);

  [[nodiscard]] HomeMarkPhase phase() const { return phase_; }
  void setPhase(HomeMarkPhase phase);
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool on);
  [[nodiscard]] bool hidden() const { return hidden_; }
  void setHidden(bool hidden);
  [[nodiscard]] QString color() const { return signalPhaseLook(phase_).lampColor; }
  [[nodiscard]] bool lit() const { return lit_; }
  [[nodiscard]] bool ticking() const { return timer_.isActive(); }

 Q_SIGNALS:
  void changed();
  void litChanged();

 private:
  // Reads the clock, then waits for the next half-second while the lamp blinks.
  void tick();
  // After a change of what the lamp shows; `read`: take the face from the clock now.
  void update(bool read);
  void readClock();
  void schedule();

  HomeMarkPhase phase_ = HomeMarkPhase::off;
  bool reduceMotion_ = false;
  bool hidden_ = false;
  bool lit_ = false;
  QTimer timer_;
};

// The trace as painted at `time`: the dashed or solid line down the middle, the node at its
// foot and the travelling square. Decoration: its hosts hide it from accessibility.
class SignalTraceItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(design::HomeMarkPhase phase READ phase WRITE setPhase NOTIFY changed)
  Q_PROPERTY(bool node READ node WRITE setNode NOTIFY changed)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
  Q_PROPERTY(double time READ time WRITE setTime NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY changed)

 public:
  explicit SignalTraceItem(QQuickItem* parent = nullptr);

  [[nodiscard]] HomeMarkPhase phase() const { return phase_; }
  void setPhase(HomeMarkPhase phase);
  [[nodiscard]] bool node() const { return node_; }
  void setNode(bool node);
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool on);
  [[nodiscard]] double time() const { return time_; }
  void setTime(double time);
  [[nodiscard]] QColor color() const { return color_; }
  void setColor(const QColor& color);
  [[nodiscard]] QColor accent() const { return accent_; }
  void setAccent(const QColor& color);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  template <class T>
  void set(T& field, const T& value);

  HomeMarkPhase phase_ = HomeMarkPhase::off;
  bool node_ = false;
  bool reduceMotion_ = false;
  double time_ = 0;
  QColor color_ = Qt::transparent;
  QColor accent_ = Qt::transparent;
};

// The rules for the views, as the QML singleton `SignalRules`.
class SignalRulesObject : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE [[nodiscard]] QString traceColor(design::HomeMarkPhase phase) const {
    return signalPhaseLook(phase).traceColor;
  }
  Q_INVOKABLE [[nodiscard]] bool traceMoving(design::HomeMarkPhase phase, bool node,
                                             bool reduceMotion, bool hidden) const {
    return SignalTraceRules::moving(phase, node, reduceMotion, hidden);
  }
};

}  // namespace ui
