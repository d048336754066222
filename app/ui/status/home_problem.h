// The home screen's one banner: its value, its buttons, and the banners of a connection
// error, of the plan state and of a lost network.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "core/localized_text.h"
#include "design/enums.h"
#include "model/home_model.h"

namespace ui {

// A button of a home banner. `run` acts on the model on the UI thread, only when the
// user taps; it never runs by itself.
struct HomeAction {
  QString label;  // localised
  std::function<void()> run;
  // The model change removes the notice: the banner leaves with the fast animation.
  bool fast = false;
};

struct HomeProblem {
  design::BannerKind kind = design::BannerKind::neutral;
  QString icon;  // a symbol name
  QString title;
  std::optional<QString> body;
  std::optional<HomeAction> primary;
  std::optional<HomeAction> secondary;
  std::optional<HomeAction> close;
};

// A service text as shown: the current language, else English, else the empty text.
QString displayText(const core::LocalizedText& text);

// The shown city of the first listed location of the row; none when no listed location
// matches.
std::optional<QString> listedCity(const model::HomeModel& model, const core::RowKey& row);

// The banner of a failed connection. Codes match exactly, case included; any code it
// does not know gives the generic banner with a retry.
HomeProblem errorProblem(const QString& code, model::HomeModel& model);
// The banner of a plan on hold, expired or revoked; none for any other state.
std::optional<HomeProblem> planProblem(const model::HomeModel& model);
// The banner while the system has no usable network.
HomeProblem offlineProblem();

}  // namespace ui
