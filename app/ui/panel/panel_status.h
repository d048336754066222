// The menu-bar panel's live readouts under the ring: whether they show, how often they
// tick, the connection's duration and the three figures they say.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantList>

#include "model/values.h"
#include "ui/common/view_model.h"
#include "ui/home/home_readouts.h"

namespace ui {

class PanelReadouts : public ViewModel {
  Q_OBJECT
  // The home state's connection.
  Q_PROPERTY(model::Conn conn READ conn WRITE setConn NOTIFY shownChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  // Milliseconds between two ticks.
  Q_PROPERTY(int interval READ interval NOTIFY intervalChanged)
  Q_PROPERTY(qint64 seconds READ seconds NOTIFY figuresChanged)
  // Each a map of "icon" (empty for none), "label" (spoken) and "value".
  Q_PROPERTY(QVariantList figures READ figureList NOTIFY figuresChanged)

 public:
  static constexpr int kActiveInterval = 1000;
  static constexpr int kIdleInterval = 3'600'000;

  explicit PanelReadouts(QObject* parent = nullptr);

  // Only a tunnel that is up, or reasserting, has readouts.
  [[nodiscard]] static bool showsFor(const model::Conn& conn);
  // Once a second while a window of the application is in view, else once an hour.
  [[nodiscard]] static int intervalFor(bool active);
  // Whole seconds from `connectedAt` to the tick, truncated; 0 without a start time and
  // never below 0.
  [[nodiscard]] static qint64 duration(const std::optional<QDateTime>& connectedAt,
                                       const QDateTime& tick);
  // How many figures stand on the first line: all of them when their one line fits
  // `room`, else the duration alone over the two rates, so that no figure is cut.
  Q_INVOKABLE [[nodiscard]] static int firstLine(double oneLineWidth, double room);
  // The duration, the down rate and the up rate, in the current language.
  [[nodiscard]] static QList<Readout> figuresFor(qint64 seconds, double downRate, double upRate);

  [[nodiscard]] const model::Conn& conn() const { return conn_; }
  void setConn(const model::Conn& conn);

  [[nodiscard]] bool shown() const { return showsFor(conn_); }
  [[nodiscard]] int interval() const;
  [[nodiscard]] qint64 seconds() const { return seconds_; }
  [[nodiscard]] const QList<Readout>& figures() const { return figures_; }
  [[nodiscard]] QVariantList figureList() const;

  // Reads the model's clock and rates again.
  Q_INVOKABLE void tick();

 Q_SIGNALS:
  void shownChanged();
  void intervalChanged();
  void figuresChanged();

 protected:
  void update() override;

 private:
  model::Conn conn_;
  qint64 seconds_ = 0;
  QList<Readout> figures_;
};

}  // namespace ui
