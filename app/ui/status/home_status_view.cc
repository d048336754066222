#include "ui/status/home_status_view.h"

#include "core/l10n.h"
#include "design/connect_ring.h"
#include "model/app_model.h"
#include "ui/status/home_state.h"

namespace ui {

HomeStatusView::HomeStatusView(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &HomeStatusView::refresh);
}

QObject* HomeStatusView::model() const { return model_.data(); }

void HomeStatusView::setModel(QObject* model) {
  auto* app = qobject_cast<model::AppModel*>(model);
  if (app == model_) return;
  model_ = app;
  watch();
  Q_EMIT modelChanged();
  refresh();
}

void HomeStatusView::setHomeModel(model::HomeModel* home) {
  home_ = home;
  refresh();
}

void HomeStatusView::watch() {
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  if (!model_) return;
  using M = model::AppModel;
  // Everything the home state reads.
  for (void (M::*signal)() :
       {&M::connChanged, &M::tryingChanged, &M::onlineChanged, &M::entitlementChanged,
        &M::resultChanged, &M::upProtocolChanged, &M::locationsChanged, &M::latencyChanged,
        &M::busyMovedFromChanged, &M::tryingStealthChanged, &M::effectiveKindChanged,
        &M::selectionChanged, &M::targetChanged, &M::targetIsFastestChanged})
    watches_.push_back(connect(model_.data(), signal, this, &HomeStatusView::refresh));
}

void HomeStatusView::refresh() {
  // The application model is watched for going away; a fixture's outlives the view.
  model::HomeModel* home = model_ ? static_cast<model::HomeModel*>(model_.data()) : home_;
  if (!home) return;
  const HomeState state(*home);
  headline_ = state.headline;
  sub_ = state.sub;
  phase_ = design::homeMarkPhase(state.conn, state.paused);
  conn_ = state.conn;
  paused_ = state.paused;
  hasProblem_ = state.problem.has_value();
  ringLabel_ = state.ringLabel;
  ringValue_ = state.ringValue;
  announcement_ = state.announcement();
  heading_ = state.heading();
  Q_EMIT stateChanged();
}

}  // namespace ui
