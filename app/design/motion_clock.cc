#include "design/motion_clock.h"

#include <chrono>

namespace design {

namespace {

MotionClock::Source& overridden() {
  static MotionClock::Source source;
  return source;
}

}  // namespace

double MotionClock::now() {
  if (const Source& source = overridden()) return source();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void MotionClock::override(Source source) { overridden() = std::move(source); }

// An endless animation: the animation system calls it on each of its ticks.
class FrameClock::Ticker final : public QAbstractAnimation {
 public:
  explicit Ticker(FrameClock& owner) : owner_(owner) {}
  [[nodiscard]] int duration() const override { return -1; }

 protected:
  void updateCurrentTime(int /*ms*/) override { owner_.frame(); }

 private:
  FrameClock& owner_;
};

FrameClock::FrameClock(QObject* parent) : QObject(parent), ticker_(new Ticker(*this)) {
  time_ = MotionClock::now();
}

FrameClock::~FrameClock() { delete ticker_; }

void FrameClock::setRunning(bool running) {
  if (running_ == running) return;
  running_ = running;
  if (running) {
    read();
    ticker_->start();
  } else {
    ticker_->stop();
  }
  Q_EMIT runningChanged();
}

void FrameClock::read() {
  const double now = MotionClock::now();
  if (now == time_) return;
  time_ = now;
  Q_EMIT timeChanged();
}

void FrameClock::frame() {
  // A little slack, so that a 60 Hz display gives every second frame rather than every third.
  if (MotionClock::now() - time_ >= kMinInterval - 0.004) read();
}

}  // namespace design
