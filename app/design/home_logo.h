// The home logo's clock: a hop every 5 seconds while the ring is idle and motion is not paused,
// and the rule for when its tip springs.
#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace design {

inline constexpr int kHopEveryMs = 5'000;
// A logo that does not hop still ticks, once an hour, so it effectively never wakes.
inline constexpr int kRestingTickMs = 3'600'000;

// Whole 5-second steps since 2001-01-01 00:00:00 UTC while hopping, else 0; each change
// runs one hop.
[[nodiscard]] qint64 hopTrigger(const QDateTime& at, bool hopping);

// The tip springs when it enters or leaves the connected position, and only then.
[[nodiscard]] bool tipSprings(double from, double to);

class LogoHop : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool idle READ idle WRITE setIdle NOTIFY changed)
  Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY changed)
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY changed)
  Q_PROPERTY(bool hopping READ hopping NOTIFY changed)
  Q_PROPERTY(qint64 trigger READ trigger NOTIFY triggerChanged)

 public:
  using Clock = std::function<QDateTime()>;
  explicit LogoHop(QObject* parent = nullptr);
  explicit LogoHop(Clock clock, QObject* parent = nullptr);

  [[nodiscard]] bool idle() const { return idle_; }
  void setIdle(bool idle);
  // The inherited motion-paused flag.
  [[nodiscard]] bool paused() const { return paused_; }
  void setPaused(bool paused);
  // The timeline runs while the logo is on screen.
  [[nodiscard]] bool running() const { return running_; }
  void setRunning(bool running);

  [[nodiscard]] bool hopping() const { return idle_ && !paused_; }
  [[nodiscard]] qint64 trigger() const { return trigger_; }
  [[nodiscard]] int intervalMs() const { return hopping() ? kHopEveryMs : kRestingTickMs; }
  [[nodiscard]] bool ticking() const { return timer_.isActive(); }
  Q_INVOKABLE [[nodiscard]] static bool springs(double from, double to) {
    return tipSprings(from, to);
  }

  // One tick of the timeline.
  void tick();

 Q_SIGNALS:
  void changed();
  void triggerChanged();
  // Run one hop: the trigger changed on a tick after the first of a timeline, so the
  // first hop comes one period after hopping starts.
  void hop();

 private:
  // A new timeline: a tick now, then one every interval.
  void restart();

  Clock clock_;
  QTimer timer_;
  bool idle_ = false;
  bool paused_ = false;
  bool running_ = false;
  qint64 trigger_ = 0;
  bool primed_ = false;  // the current timeline has ticked
};

}  // namespace design
