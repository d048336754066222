#include "design/countdown.h"

namespace design {

qint64 secondsUntil(const QDateTime& now, const QDateTime& until) {
  if (!until.isValid() || !now.isValid()) return 0;
  const qint64 ms = now.msecsTo(until);
  return ms > 0 ? (ms + 999) / 1000 : -(-ms / 1000);
}

CountdownFace countdownFace(qint64 remaining, const QString& title, bool enabled,
                            const std::function<QString(qint64)>& duration) {
  if (remaining < 1) return {title, enabled};
  return {duration(remaining), false};
}

Countdown::Countdown(core::L10n& l10n, QObject* parent) : QObject(parent), l10n_(l10n) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &Countdown::tick);
  connect(&l10n_, &core::L10n::langChanged, this, &Countdown::tick);
}

void Countdown::setModel(model::AppModel* model) {
  if (model_ == model) return;
  disconnect(watch_);
  model_ = model;
  if (model_)
    watch_ = connect(model_, &model::AppModel::blockedUntilChanged, this, &Countdown::tick);
  Q_EMIT inputsChanged();
  tick();
}

void Countdown::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  Q_EMIT inputsChanged();
  tick();
}

void Countdown::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Q_EMIT inputsChanged();
  tick();
}

void Countdown::setRunning(bool running) {
  if (running == timer_.isActive()) return;
  // The timeline starts now: one tick at once, then every second.
  if (running) {
    timer_.start();
    tick();
  } else {
    timer_.stop();
  }
  Q_EMIT inputsChanged();
}

void Countdown::tick() {
  const qint64 remaining = model_ ? secondsUntil(model_->now(), model_->blockedUntil()) : 0;
  CountdownFace face =
      countdownFace(remaining, title_, enabled_, [this](qint64 s) { return l10n_.duration(s); });
  if (face == face_) return;
  face_ = std::move(face);
  Q_EMIT faceChanged();
}

}  // namespace design
