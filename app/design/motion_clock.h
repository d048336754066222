// The clock of the views' timelines, and the frame clock that paces a drawing while it moves.
#pragma once

#include <functional>

#include <QAbstractAnimation>
#include <QObject>

namespace design {

// Seconds on a monotonic clock with an arbitrary origin. The screenshot runner replaces it
// with its own fixed clock, so drawings that read it are taken at a chosen moment. UI thread.
class MotionClock {
 public:
  using Source = std::function<double()>;
  MotionClock() = delete;

  [[nodiscard]] static double now();
  // None: back to the system's monotonic clock.
  static void override(Source source);
};

// While `running`, `time` follows the motion clock at most 30 times a second, paced by the
// animation system (the window's frames, or the runner's clock); stopped, it keeps its last
// reading and costs nothing.
class FrameClock : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
  Q_PROPERTY(double time READ time NOTIFY timeChanged)

 public:
  static constexpr double kMinInterval = 1.0 / 30;

  explicit FrameClock(QObject* parent = nullptr);
  ~FrameClock() override;

  [[nodiscard]] bool running() const { return running_; }
  void setRunning(bool running);
  [[nodiscard]] double time() const { return time_; }
  // Reads the motion clock now, whether running or not.
  void read();

 Q_SIGNALS:
  void runningChanged();
  void timeChanged();

 private:
  class Ticker;
  void frame();

  Ticker* ticker_;
  bool running_ = false;
  double time_ = 0;
};

}  // namespace design
