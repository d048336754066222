// The countdown button's logic: while the service's rate limit lasts, the seconds left instead of
// the title, and the button held disabled.
#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/l10n.h"
#include "model/app_model.h"

namespace design {

// The whole seconds from `now` to `until`, rounded up; zero or less once `until` has
// passed, and zero for no time at all.
[[nodiscard]] qint64 secondsUntil(const QDateTime& now, const QDateTime& until);

struct CountdownFace {
  QString label;
  bool enabled = false;
  bool operator==(const CountdownFace&) const = default;
};

// With less than one second left: `title`, enabled as the caller says; otherwise the
// seconds left in the duration format, disabled.
[[nodiscard]] CountdownFace countdownFace(qint64 remaining, const QString& title, bool enabled,
                                          const std::function<QString(qint64)>& duration);

// `CountdownButton`'s view-model: reads the model's `blockedUntil` against the model's
// clock on every tick (each second while `running`), whenever `blockedUntil` changes, and
// when the language changes. Keeps nothing between ticks.
class Countdown : public QObject {
  Q_OBJECT
  Q_PROPERTY(model::AppModel* model READ model WRITE setModel NOTIFY inputsChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY inputsChanged)
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY inputsChanged)
  Q_PROPERTY(QString label READ label NOTIFY faceChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY faceChanged)

 public:
  static constexpr int kTickMs = 1000;

  explicit Countdown(QObject* parent = nullptr) : Countdown(core::L10n::shared(), parent) {}
  explicit Countdown(core::L10n& l10n, QObject* parent = nullptr);

  [[nodiscard]] model::AppModel* model() const { return model_; }
  [[nodiscard]] const QString& title() const { return title_; }
  [[nodiscard]] bool enabled() const { return enabled_; }
  [[nodiscard]] bool running() const { return timer_.isActive(); }
  void setModel(model::AppModel* model);
  void setTitle(const QString& title);
  void setEnabled(bool enabled);
  // The timeline runs while the button is on screen.
  void setRunning(bool running);

  [[nodiscard]] const QString& label() const { return face_.label; }
  // Whether the button takes clicks.
  [[nodiscard]] bool ready() const { return face_.enabled; }

  // One tick of the timeline: recomputes the label and the enabled flag.
  void tick();

 Q_SIGNALS:
  void inputsChanged();
  void faceChanged();

 private:
  core::L10n& l10n_;
  QPointer<model::AppModel> model_;
  QMetaObject::Connection watch_;
  QString title_;
  bool enabled_ = true;
  QTimer timer_;
  CountdownFace face_{{}, true};
};

}  // namespace design
