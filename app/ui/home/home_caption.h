// The small area under the connect ring: what it holds in each connection state, and the
// connection timer's seconds, freezing and stable width.
#pragma once

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include "design/enums.h"
#include "model/values.h"
#include "ui/common/view_model.h"

namespace ui {

class HomeCaptionRules {
  Q_GADGET

 public:
  enum class Content { none, connecting, timer };
  Q_ENUM(Content)

  // While connecting the cancel pill (with the still-trying note once due); while the
  // connection is up, the timer in the pulse look only; otherwise nothing.
  static Content content(const model::Conn& conn, design::AppStyle look);
  // The timer stops while the tunnel itself reasserts, not while a normal server is tried.
  static bool frozen(const model::Conn& conn, bool trying);
  // The caption keeps a pill's height in the pulse look whenever the ring is busy or live.
  static double minHeight(const model::Conn& conn, design::AppStyle look);
};

// Whole seconds since `connectedAt`, truncated; 0 without it or when it lies ahead.
qint64 timerSeconds(const std::optional<QDateTime>& connectedAt, const QDateTime& now);

// The text that gives the timer one width whatever its digits: in Persian and Arabic
// every Extended Arabic-Indic digit becomes the digit three (the widest in the timer's
// face); elsewhere the digits are of one width already and the text stands for itself.
QString timerPlaceholder(const QString& shown, const QString& lang);

// What the caption view shows, from the home state's connection, the model's flags and
// the look.
class HomeCaptionState : public QObject {
  Q_OBJECT
  Q_PROPERTY(model::Conn conn READ conn WRITE setConn NOTIFY changed)
  Q_PROPERTY(bool trying READ trying WRITE setTrying NOTIFY changed)
  Q_PROPERTY(design::AppStyle look READ look WRITE setLook NOTIFY changed)
  Q_PROPERTY(ui::HomeCaptionRules::Content content READ content NOTIFY changed)
  Q_PROPERTY(bool frozen READ frozen NOTIFY changed)
  Q_PROPERTY(double minHeight READ minHeight NOTIFY changed)

 public:
  using QObject::QObject;

  [[nodiscard]] const model::Conn& conn() const { return conn_; }
  void setConn(const model::Conn& conn);
  [[nodiscard]] bool trying() const { return trying_; }
  void setTrying(bool trying);
  [[nodiscard]] design::AppStyle look() const { return look_; }
  void setLook(design::AppStyle look);

  [[nodiscard]] HomeCaptionRules::Content content() const {
    return HomeCaptionRules::content(conn_, look_);
  }
  [[nodiscard]] bool frozen() const { return HomeCaptionRules::frozen(conn_, trying_); }
  [[nodiscard]] double minHeight() const { return HomeCaptionRules::minHeight(conn_, look_); }

 Q_SIGNALS:
  void changed();

 private:
  model::Conn conn_;
  bool trying_ = false;
  design::AppStyle look_ = design::AppStyle::pulse;
};

// The connection timer: the seconds since the model's connection came up, read on the
// model's clock once a second while neither frozen nor hidden (the window's motion
// paused), and once on every change of what it reads.
class PulseTimerState : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool frozen READ frozen WRITE setFrozen NOTIFY runningChanged)
  Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY runningChanged)
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)
  Q_PROPERTY(qint64 seconds READ seconds NOTIFY secondsChanged)

 public:
  explicit PulseTimerState(QObject* parent = nullptr);

  [[nodiscard]] bool frozen() const { return frozen_; }
  void setFrozen(bool frozen);
  [[nodiscard]] bool hidden() const { return hidden_; }
  void setHidden(bool hidden);
  [[nodiscard]] bool running() const { return timer_.isActive(); }
  [[nodiscard]] qint64 seconds() const { return seconds_; }

  // Reads the model's clock now.
  void read() { refresh(); }

 Q_SIGNALS:
  void runningChanged();
  void secondsChanged();

 protected:
  void update() override;

 private:
  void schedule();

  QTimer timer_;
  bool frozen_ = false;
  bool hidden_ = false;
  qint64 seconds_ = 0;
};

}  // namespace ui
