/*
 * Turns a connection and the model's clock and rates into the readouts under the ring. setConn()
 * and tick() both end in refresh(), and update() sets the seconds and the three figures together
 * from one reading of the model, so the two agree. Visibility follows from the stored connection
 * alone.
 */
#include "ui/panel/panel_status.h"

#include <QVariantMap>

#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/home/home_caption.h"

namespace ui {

using namespace Qt::StringLiterals;
using Kind = model::Conn::Kind;

PanelReadouts::PanelReadouts(QObject* parent) : ViewModel(parent) { hearTraffic(); }

bool PanelReadouts::showsFor(const model::Conn& conn) {
  return conn.is(Kind::connected) || conn.is(Kind::reasserting);
}

int PanelReadouts::intervalFor(bool active) { return active ? kActiveInterval : kIdleInterval; }

qint64 PanelReadouts::duration(const std::optional<QDateTime>& connectedAt, const QDateTime& tick) {
  return timerSeconds(connectedAt, tick);
}

// An exact fit counts as fitting: a line of 200 in a room of 200 gives 3, while 201 gives 1.
int PanelReadouts::firstLine(double oneLineWidth, double room) {
  return oneLineWidth <= room ? 3 : 1;
}

QList<Readout> PanelReadouts::figuresFor(qint64 seconds, double downRate, double upRate) {
  return {{QString(), core::L(u"home.stats.duration"_s), core::L->duration(seconds)},
          {u"arrow.down"_s, core::L(u"home.stats.down"_s), core::L->speed(downRate)},
          {u"arrow.up"_s, core::L(u"home.stats.up"_s), core::L->speed(upRate)}};
}

void PanelReadouts::setConn(const model::Conn& conn) {
  if (conn == conn_) return;
  conn_ = conn;
  refresh();
}

int PanelReadouts::interval() const { return intervalFor(model() && model()->active()); }

QVariantList PanelReadouts::figureList() const {
  QVariantList out;
  for (const Readout& r : figures_)
    out.append(QVariantMap{{u"icon"_s, r.icon}, {u"label"_s, r.label}, {u"value"_s, r.value}});
  return out;
}

void PanelReadouts::tick() { refresh(); }

void PanelReadouts::update() {
  const model::AppModel* app = model();
  // With no model or no tunnel to show, the old values are cleared, so the duration and rates of
  // an ended connection do not linger.
  if (!app || !shown()) {
    seconds_ = 0;
    figures_.clear();
  } else {
    seconds_ = duration(app->connectedAt(), app->now());
    figures_ = figuresFor(seconds_, app->downRate(), app->upRate());
  }
}

}  // namespace ui
