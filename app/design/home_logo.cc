#include "design/home_logo.h"

#include <cmath>
#include <utility>

#include "design/logo.h"

namespace design {

qint64 hopTrigger(const QDateTime& at, bool hopping) {
  if (!hopping) return 0;
  static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
  const double seconds = static_cast<double>(reference.msecsTo(at)) / 1000.0;
  return static_cast<qint64>(std::floor(seconds / (kHopEveryMs / 1000)));
}

bool tipSprings(double from, double to) {
  return (from == kLogoTipTravel) != (to == kLogoTipTravel);
}

LogoHop::LogoHop(QObject* parent)
    : LogoHop([] { return QDateTime::currentDateTimeUtc(); }, parent) {}

LogoHop::LogoHop(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
  connect(&timer_, &QTimer::timeout, this, &LogoHop::tick);
}

void LogoHop::setIdle(bool idle) {
  if (idle_ == idle) return;
  idle_ = idle;
  Q_EMIT changed();
  restart();
}

void LogoHop::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  Q_EMIT changed();
  restart();
}

void LogoHop::setRunning(bool running) {
  if (running_ == running) return;
  running_ = running;
  Q_EMIT changed();
  restart();
}

void LogoHop::restart() {
  timer_.stop();
  primed_ = false;
  if (!running_) return;
  timer_.start(intervalMs());
  tick();
}

void LogoHop::tick() {
  const qint64 trigger = hopTrigger(clock_(), hopping());
  const bool first = !std::exchange(primed_, true);
  if (trigger == trigger_) return;
  trigger_ = trigger;
  Q_EMIT triggerChanged();
  if (!first) Q_EMIT hop();
}

}  // namespace design
