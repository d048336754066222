// The one notice the home screen shows: a problem first, else the server-type notice,
// the shield card, a broadcast or the offer to try a normal server.
#pragma once

#include <optional>

#include "model/home_model.h"
#include "ui/status/home_problem.h"
#include "ui/status/home_state.h"

namespace ui {

class HomeNotices {
 public:
  HomeNotices() = delete;

  // The notice for the home screen's one place, by priority; none when nothing is due.
  static std::optional<HomeProblem> slot(const HomeState& state, model::HomeModel& model);
  // The server-type notice alone; the menu-bar panel shows it whatever else is due.
  static std::optional<HomeProblem> serverNotice(model::HomeModel& model);
};

}  // namespace ui
