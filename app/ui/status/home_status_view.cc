/*
 * Copies a freshly built HomeState into plain fields, which the view's properties then return
 * without touching the home model.
 */
#include "ui/status/home_status_view.h"

#include "design/connect_ring.h"
#include "model/app_model.h"
#include "ui/status/home_state.h"

namespace ui {

HomeStatusView::HomeStatusView(QObject* parent) : ViewModel(parent) {}

void HomeStatusView::setHomeModel(model::HomeModel* home) {
  home_ = home;
  refresh();
}

void HomeStatusView::update() {
  // The application model is watched for going away; a fixture's outlives the view.
  model::HomeModel* home = model() ? static_cast<model::HomeModel*>(model()) : home_;
  // With neither model set, the fields keep their last values, or their defaults at first.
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
}

}  // namespace ui
