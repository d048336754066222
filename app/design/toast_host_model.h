// What the toast host decides: which message shows, when it is cleared, what is announced.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariant>

namespace design {

// A one-shot wait on a steady clock. start() replaces a pending wait; a replaced or
// cancelled wait never calls back.
class ToastTimer {
 public:
  virtual ~ToastTimer() = default;
  virtual void start(std::chrono::milliseconds delay, std::function<void()> done) = 0;
  virtual void cancel() = 0;
};

// The wait of the running application: a precise QTimer on the monotonic clock.
std::unique_ptr<ToastTimer> steadyToastTimer();

// The message of one toast host, bound both ways to a text its owner holds (null when
// there is none; an empty text is still a toast). Each text is announced once and
// shown for 4 seconds of its own: a text that replaces another starts a new wait, and
// the replaced wait clears nothing. The host clears the message when the wait ends or
// when it leaves the screen, and then only while the message is still the text it
// was showing. UI thread.
class ToastHostModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant message READ message WRITE setMessage NOTIFY messageChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY messageChanged)
  Q_PROPERTY(QString text READ text NOTIFY messageChanged)

 public:
  static constexpr std::chrono::milliseconds kShowFor{4000};

  explicit ToastHostModel(QObject* parent = nullptr);
  ToastHostModel(std::unique_ptr<ToastTimer> timer, QObject* parent = nullptr);
  ~ToastHostModel() override;

  [[nodiscard]] const std::optional<QString>& current() const { return message_; }
  void show(std::optional<QString> message);

  // Null or undefined for none; anything else is read as text.
  [[nodiscard]] QVariant message() const;
  void setMessage(const QVariant& message);
  [[nodiscard]] bool shown() const { return message_.has_value(); }
  // The text shown, or the last one while the toast fades out.
  [[nodiscard]] QString text() const { return lastText_; }

  // The host leaves the screen: its wait ends and its own text is cleared.
  Q_INVOKABLE void leave();

 Q_SIGNALS:
  void messageChanged();

 private:
  void expire(const QString& text);

  std::unique_ptr<ToastTimer> timer_;
  std::optional<QString> message_;
  QString lastText_;
};

}  // namespace design
