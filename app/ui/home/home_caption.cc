/*
 * Decides what stands under the connect ring and keeps the connection timer's seconds. The rules
 * are pure functions of the connection, the look and a flag; the caption state stores those inputs
 * and derives its results on each read. The timer state instead caches its seconds, refreshed by
 * its own one-second timer and by the base class when the model changes.
 */
#include "ui/home/home_caption.h"

#include "model/app_model.h"

namespace ui {

using Kind = model::Conn::Kind;

HomeCaptionRules::Content HomeCaptionRules::content(const model::Conn& conn,
                                                    design::AppStyle look) {
  switch (conn.kind()) {
    case Kind::connecting:
      return Content::connecting;
    case Kind::connected:
    case Kind::reasserting:
      return look == design::AppStyle::pulse ? Content::timer : Content::none;
    case Kind::disconnected:
    case Kind::disconnecting:
    case Kind::error:
      return Content::none;
  }
  // Reached only by a value outside the listed kinds; the switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return Content::none;
}

bool HomeCaptionRules::frozen(const model::Conn& conn, bool trying) {
  return conn.is(Kind::reasserting) && !trying;
}

double HomeCaptionRules::minHeight(const model::Conn& conn, design::AppStyle look) {
  const bool busyOrLive =
      conn.is(Kind::connecting) || conn.is(Kind::connected) || conn.is(Kind::reasserting);
  return look == design::AppStyle::pulse && busyOrLive ? 44 : 0;
}

// Dates that are present but invalid also give 0. A connection 61900 ms old gives 61.
qint64 timerSeconds(const std::optional<QDateTime>& connectedAt, const QDateTime& now) {
  if (!connectedAt || !connectedAt->isValid() || !now.isValid()) return 0;
  // Whole seconds, truncated toward zero.
  const qint64 seconds = connectedAt->msecsTo(now) / 1000;
  return std::max<qint64>(seconds, 0);
}

QString timerPlaceholder(const QString& shown, const QString& lang) {
  if (lang != u"fa" && lang != u"ar") return shown;
  QString placeholder = shown;
  for (QChar& c : placeholder) {
    // Only digits are replaced, so separators and length stay: ۱۲:۴۵ becomes ۳۳:۳۳.
    if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9) c = QChar(0x06F3);
  }
  return placeholder;
}

// One signal serves all the properties, because content, frozen state and height are derived from
// these inputs. Equal values return early, so a repeated assignment does not make the view
// evaluate them again.
void HomeCaptionState::setConn(const model::Conn& conn) {
  if (conn == conn_) return;
  conn_ = conn;
  Q_EMIT changed();
}

void HomeCaptionState::setTrying(bool trying) {
  if (trying == trying_) return;
  trying_ = trying;
  Q_EMIT changed();
}

void HomeCaptionState::setLook(design::AppStyle look) {
  if (look == look_) return;
  look_ = look;
  Q_EMIT changed();
}

PulseTimerState::PulseTimerState(QObject* parent) : ViewModel(parent) {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &PulseTimerState::read);
  // The clock runs only with a model to read.
  connect(this, &ViewModel::modelChanged, this, &PulseTimerState::schedule);
}

void PulseTimerState::setFrozen(bool frozen) {
  if (frozen == frozen_) return;
  frozen_ = frozen;
  schedule();
}

void PulseTimerState::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  schedule();
}

void PulseTimerState::update() {
  seconds_ = model() ? timerSeconds(model()->connectedAt(), model()->now()) : 0;
}

// The single place that starts or stops the timer, called whenever the model, frozen or hidden
// changes.
void PulseTimerState::schedule() {
  const bool run = model() && !frozen_ && !hidden_;
  if (run && !timer_.isActive()) {
    // Catch up at once after a pause, then once a second.
    timer_.start();
  } else if (!run) {
    timer_.stop();
  }
  // Must come last: the refresh compares frozen, hidden and running with their previous values and
  // emits runningChanged itself, so the timer has to be in its new state by then. It also reads
  // the seconds at once instead of waiting for the first tick.
  refresh();
}

}  // namespace ui
