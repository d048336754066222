// The onboarding slides' art: the route drawing and its layout, the plan slide's meter and
// slots, and the tap slide's press loop.
#pragma once

#include <functional>

#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

namespace design {

// The route slide is drawn for this box and scaled uniformly into the space it is given.
inline constexpr double kRouteBoxWidth = 348;
inline constexpr double kRouteBoxHeight = 338;
// The dashes of the way around travel 28 along the curve every 1.6 s.
inline constexpr double kRouteDashPeriod = 1.6;
inline constexpr double kRouteDashTravel = 28;

// Where the route slide's pieces go in a space of `available`: the scaled box, centred, and
// in the box's own coordinates the two caption frames and the centres of the two chips.
// Only positions and the captions' width follow the scale; text sizes do not.
struct RouteLayout {
  double scale = 1;
  QRectF box;
  double captionWidth = 0;
  QPointF phoneCaption;  // the captions' centres; their height is their text's
  QPointF internetCaption;
  QPointF blockedChip;
  QPointF aroundChip;

  bool operator==(const RouteLayout&) const = default;
};
[[nodiscard]] RouteLayout routeLayout(QSizeF available);

// The dash phase of the way around at `t` seconds on the motion clock: 0 under reduce motion.
[[nodiscard]] double routeDashOffset(double t, bool reduceMotion);

// The way around, in design units: one cubic curve over the wall.
[[nodiscard]] QPainterPath routeCurve();

// The width of the plan slide's bar in a track `track` wide: used over fair use, not clamped,
// so a period over its fair use shows it. No fair use draws no bar rather than dividing by 0.
[[nodiscard]] double planBarWidth(qint64 usedBytes, qint64 fairUse, double track);
// Slot i of `limit` is filled while i < `used`; a negative limit has no slots.
[[nodiscard]] QList<bool> planSlots(int used, int limit);
// The plan's renewal date, `days` after `today`.
[[nodiscard]] QDate planRenewal(QDate today, int days);

// `OnboardingSlides` for QML: the layouts and rules above.
class OnboardingSlidesObject final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Keys: scale, x, y, width, height, captionWidth, leftX, rightX, captionY, blockedX,
  // blockedY, aroundX, aroundY (the centres in the box's coordinates).
  Q_INVOKABLE [[nodiscard]] QVariantMap route(double width, double height) const;
  Q_INVOKABLE [[nodiscard]] double dashOffset(double t, bool reduceMotion) const {
    return routeDashOffset(t, reduceMotion);
  }
  // Bytes arrive from QML as numbers; the slide's values are exact in a double.
  Q_INVOKABLE [[nodiscard]] double barWidth(double usedBytes, double fairUse, double track) const;
  Q_INVOKABLE [[nodiscard]] bool slotFilled(int index, int used) const { return index < used; }
  Q_INVOKABLE [[nodiscard]] int slotCount(int limit) const { return limit > 0 ? limit : 0; }
  // Midnight of the renewal day, local time: the date text reads only the day.
  Q_INVOKABLE [[nodiscard]] QDateTime renewal(int days) const;
};

// The route slide's drawing, every layer but the texts, painted at the item's size with the
// layout's scale. Colours come from the palette through QML; `signal` picks the look's widths,
// radii and dashes.
class RouteCanvas : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(bool signal READ signal WRITE setSignal NOTIFY changed)
  Q_PROPERTY(double dashOffset READ dashOffset WRITE setDashOffset NOTIFY changed)
  Q_PROPERTY(QColor text MEMBER text_ WRITE setText NOTIFY changed)
  Q_PROPERTY(QColor textSecondary MEMBER textSecondary_ WRITE setTextSecondary NOTIFY changed)
  Q_PROPERTY(QColor warningSoft MEMBER warningSoft_ WRITE setWarningSoft NOTIFY changed)
  Q_PROPERTY(QColor warningText MEMBER warningText_ WRITE setWarningText NOTIFY changed)
  Q_PROPERTY(QColor accent MEMBER accent_ WRITE setAccent NOTIFY changed)
  Q_PROPERTY(QColor surfaceAlt MEMBER surfaceAlt_ WRITE setSurfaceAlt NOTIFY changed)
  Q_PROPERTY(QColor borderStrong MEMBER borderStrong_ WRITE setBorderStrong NOTIFY changed)

 public:
  explicit RouteCanvas(QQuickItem* parent = nullptr);

  [[nodiscard]] bool signal() const { return signal_; }
  void setSignal(bool signal) { assign(signal_, signal); }
  [[nodiscard]] double dashOffset() const { return dashOffset_; }
  void setDashOffset(double offset) { assign(dashOffset_, offset); }
  void setText(const QColor& c) { assign(text_, c); }
  void setTextSecondary(const QColor& c) { assign(textSecondary_, c); }
  void setWarningSoft(const QColor& c) { assign(warningSoft_, c); }
  void setWarningText(const QColor& c) { assign(warningText_, c); }
  void setAccent(const QColor& c) { assign(accent_, c); }
  void setSurfaceAlt(const QColor& c) { assign(surfaceAlt_, c); }
  void setBorderStrong(const QColor& c) { assign(borderStrong_, c); }

  // The number of times the drawing was painted: the slide must not repaint while paused.
  [[nodiscard]] int paints() const { return paints_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  template <typename T>
  void assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Q_EMIT changed();
    update();
  }

  bool signal_ = false;
  double dashOffset_ = 0;
  QColor text_ = Qt::black;
  QColor textSecondary_ = Qt::gray;
  QColor warningSoft_ = Qt::yellow;
  QColor warningText_ = Qt::darkYellow;
  QColor accent_ = Qt::blue;
  QColor surfaceAlt_ = Qt::lightGray;
  QColor borderStrong_ = Qt::darkGray;
  int paints_ = 0;
};

// The tap slide's press loop: `pressed` is set when the loop starts and, while running without
// reduce motion, toggles every 1.6 s; otherwise it stays pressed. The loop starts again
// (pressed) whenever "reduce motion or not running" changes. Reads the motion clock unless
// given another.
class TapPressLoop : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY inputsChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
  Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)

 public:
  static constexpr double kPeriod = 1.6;
  using Clock = std::function<double()>;

  explicit TapPressLoop(QObject* parent = nullptr);
  explicit TapPressLoop(Clock clock, QObject* parent = nullptr);

  [[nodiscard]] bool running() const { return running_; }
  void setRunning(bool running);
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduceMotion);
  [[nodiscard]] bool pressed() const { return pressed_; }
  // Whether the loop toggles at all.
  [[nodiscard]] bool looping() const { return running_ && !reduceMotion_; }

  // Reads the clock and brings `pressed` up to date; the wait calls it at each toggle.
  void tick();

 Q_SIGNALS:
  void inputsChanged();
  void pressedChanged();

 private:
  void restart();
  void setPressed(bool pressed);

  Clock clock_;
  // Paced by the animation system, which sleeps through a pause and follows the screenshot
  // runner's clock.
  QPauseAnimation wait_;
  bool running_ = false;
  bool reduceMotion_ = false;
  bool pressed_ = true;
  double startedAt_ = 0;
};

}  // namespace design
