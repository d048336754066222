// Focus taking: while its condition holds, asks for keyboard focus until it has it, every 50 ms, at
// most 20 times; it never takes focus away.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

namespace design {

class FocusTaker : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY changed)
  Q_PROPERTY(bool when READ when WRITE setWhen NOTIFY changed)

 public:
  static constexpr int kWaitMs = 50;
  static constexpr int kMaxRequests = 20;

  // Over an item: asks with forceActiveFocus(), reads activeFocus.
  explicit FocusTaker(QObject* parent = nullptr);
  // Over any focus: `request` asks, `has` reads.
  FocusTaker(std::function<void()> request, std::function<bool()> has, QObject* parent = nullptr);

  [[nodiscard]] QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  [[nodiscard]] bool when() const { return when_; }
  // Every change of the condition starts over.
  void setWhen(bool when);

  [[nodiscard]] int requests() const { return requests_; }
  [[nodiscard]] bool asking() const { return timer_.isActive(); }

 Q_SIGNALS:
  void changed();

 private:
  void restart();
  void ask();
  void afterWait();

  std::function<void()> request_;
  std::function<bool()> has_;
  QPointer<QQuickItem> target_;
  bool when_ = false;
  int requests_ = 0;
  QTimer timer_;
};

}  // namespace design
