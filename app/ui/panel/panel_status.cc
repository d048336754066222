#include "ui/panel/panel_status.h"

#include <QVariantMap>

#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/home/home_caption.h"

namespace ui {

using namespace Qt::StringLiterals;
using Kind = model::Conn::Kind;

PanelReadouts::PanelReadouts(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &PanelReadouts::tick);
}

bool PanelReadouts::showsFor(const model::Conn& conn) {
  return conn.is(Kind::connected) || conn.is(Kind::reasserting);
}

int PanelReadouts::intervalFor(bool active) { return active ? kActiveInterval : kIdleInterval; }

qint64 PanelReadouts::duration(const std::optional<QDateTime>& connectedAt, const QDateTime& tick) {
  return timerSeconds(connectedAt, tick);
}

int PanelReadouts::firstLine(double oneLineWidth, double room) {
  return oneLineWidth <= room ? 3 : 1;
}

QList<Readout> PanelReadouts::figuresFor(qint64 seconds, double downRate, double upRate) {
  return {{QString(), core::L(u"home.stats.duration"_s), core::L->duration(seconds)},
          {u"arrow.down"_s, core::L(u"home.stats.down"_s), core::L->speed(downRate)},
          {u"arrow.up"_s, core::L(u"home.stats.up"_s), core::L->speed(upRate)}};
}

QObject* PanelReadouts::model() const { return model_.data(); }

void PanelReadouts::setModel(QObject* model) {
  auto* app = qobject_cast<model::AppModel*>(model);
  if (app == model_) return;
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  model_ = app;
  if (app) {
    using M = model::AppModel;
    watches_.push_back(connect(app, &M::activeChanged, this, &PanelReadouts::intervalChanged));
    // A change of what the figures say shows at once, not at the next tick.
    for (void (M::*signal)() : {&M::connectedAtChanged, &M::downRateChanged, &M::upRateChanged})
      watches_.push_back(connect(app, signal, this, &PanelReadouts::tick));
  }
  Q_EMIT modelChanged();
  Q_EMIT intervalChanged();
  tick();
}

void PanelReadouts::setConn(const model::Conn& conn) {
  if (conn == conn_) return;
  conn_ = conn;
  Q_EMIT shownChanged();
  tick();
}

int PanelReadouts::interval() const { return intervalFor(model_ && model_->active()); }

QVariantList PanelReadouts::figureList() const {
  QVariantList out;
  for (const Readout& r : figures_)
    out.append(QVariantMap{{u"icon"_s, r.icon}, {u"label"_s, r.label}, {u"value"_s, r.value}});
  return out;
}

void PanelReadouts::tick() {
  if (!model_ || !shown()) {
    seconds_ = 0;
    figures_.clear();
  } else {
    seconds_ = duration(model_->connectedAt(), model_->now());
    figures_ = figuresFor(seconds_, model_->downRate(), model_->upRate());
  }
  Q_EMIT figuresChanged();
}

}  // namespace ui
