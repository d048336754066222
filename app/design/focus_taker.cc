#include "design/focus_taker.h"

namespace design {

FocusTaker::FocusTaker(QObject* parent)
    : FocusTaker(
          [this] {
            if (target_) target_->forceActiveFocus();
          },
          [this] { return target_ && target_->hasActiveFocus(); }, parent) {}

FocusTaker::FocusTaker(std::function<void()> request, std::function<bool()> has, QObject* parent)
    : QObject(parent), request_(std::move(request)), has_(std::move(has)) {
  timer_.setSingleShot(true);
  timer_.setInterval(kWaitMs);
  connect(&timer_, &QTimer::timeout, this, &FocusTaker::afterWait);
}

void FocusTaker::setTarget(QQuickItem* target) {
  if (target_ == target) return;
  target_ = target;
  Q_EMIT changed();
  restart();
}

void FocusTaker::setWhen(bool when) {
  if (when_ == when) return;
  when_ = when;
  Q_EMIT changed();
  restart();
}

void FocusTaker::restart() {
  timer_.stop();
  requests_ = 0;
  if (when_) ask();
}

void FocusTaker::ask() {
  request_();
  ++requests_;
  timer_.start();
}

void FocusTaker::afterWait() {
  if (has_() || requests_ >= kMaxRequests) return;
  ask();
}

}  // namespace design
