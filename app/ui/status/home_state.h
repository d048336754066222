// The home screen's connection status in words: headline, second line, the ring's
// accessibility texts, the paused look and the problem banner.
#pragma once

#include <optional>

#include <QString>

#include "model/home_model.h"
#include "ui/status/home_problem.h"

namespace ui {

// Built afresh from the model on every draw by each surface that shows the status, so
// all of them say the same; it reads the model and changes nothing.
struct HomeState {
  explicit HomeState(model::HomeModel& model);

  // The model's state, except that a normal-server try during a stealth connection
  // reads as reasserting.
  model::Conn conn;
  QString headline;
  std::optional<QString> sub;
  QString ringLabel;  // what a tap on the ring does
  QString ringValue;  // the headline
  // The plan keeps an idle or failed connection from starting.
  bool paused = false;
  std::optional<HomeProblem> problem;

  // The headline and, with a problem, its title, for an accessibility announcement.
  [[nodiscard]] QString announcement() const;
  // The header as one accessibility element: the headline and, when there is one, the
  // sub-line.
  [[nodiscard]] QString heading() const;
};

}  // namespace ui
