/*
 * Holds the text of one toast and clears it after a wait that can be replaced. Setting, expiry and
 * leaving all change the message through show(), which stops the old wait before it starts another
 * and signals last.
 */
#include "design/toast_host_model.h"

#include <QTimer>

#include "core/compat.h"

namespace design {

namespace {

class QtToastTimer final : public ToastTimer {
 public:
  QtToastTimer() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Taken out first: the callback may start the next wait.
      auto done = std::exchange(done_, nullptr);
      // The local also keeps the callback's captured text alive while it runs, since clearing the
      // toast calls cancel(), which empties done_.
      if (done) done();
    });
  }
  void start(std::chrono::milliseconds delay, std::function<void()> done) override {
    done_ = std::move(done);
    timer_.start(delay);
  }
  void cancel() override {
    timer_.stop();
    done_ = nullptr;
  }

 private:
  QTimer timer_;
  std::function<void()> done_;
};

}  // namespace

std::unique_ptr<ToastTimer> steadyToastTimer() { return std::make_unique<QtToastTimer>(); }

ToastHostModel::ToastHostModel(QObject* parent) : ToastHostModel(steadyToastTimer(), parent) {}

ToastHostModel::ToastHostModel(std::unique_ptr<ToastTimer> timer, QObject* parent)
    : QObject(parent), timer_(std::move(timer)) {}

// A pending callback holds `this`, so it must not outlive the model.
ToastHostModel::~ToastHostModel() { timer_->cancel(); }

QVariant ToastHostModel::message() const {
  // A null pointer value reaches QML as null; an empty QVariant would arrive as undefined.
  return message_ ? QVariant(*message_) : QVariant::fromValue(nullptr);
}

void ToastHostModel::setMessage(const QVariant& message) {
  show(message.isNull() || !message.isValid() ? std::nullopt : std::optional(message.toString()));
}

void ToastHostModel::show(std::optional<QString> message) {
  // Repeating the current text neither announces it again nor extends its wait.
  if (message == message_) return;
  message_ = std::move(message);
  timer_->cancel();
  if (message_) {
    lastText_ = *message_;
    core::UIAccessibility::post(core::UIAccessibility::Notification::announcement, *message_);
    timer_->start(kShowFor, [this, text = *message_] { expire(text); });
  }
  Q_EMIT messageChanged();
}

void ToastHostModel::expire(const QString& text) {
  if (message_ == text) show(std::nullopt);
}

void ToastHostModel::leave() {
  timer_->cancel();
  if (message_) show(std::nullopt);
}

}  // namespace design
