// The home screen's plan row: what it shows, how old the account data is, and what a tap
// on it does.
#pragma once

#include <optional>

#include <QString>

#include "core/entitlement.h"
#include "model/home_model.h"

namespace ui {

struct HomePlan {
  explicit HomePlan(const model::HomeModel& model);

  // `serving` carries the entitlement the meters are drawn from, `blocked` the text that
  // says why the plan does not serve.
  enum class Kind { blocked, serving, loading, failed, none };
  Kind kind = Kind::loading;
  QString blockedText;
  std::optional<core::Entitlement> entitlement;
  // The time of the last account refresh, once that is more than 300 s ago.
  std::optional<QString> stale;
  QString a11y;

  // The row's action, on the model as it is at the tap: without an entitlement, a forced
  // refresh and nothing else; with one, the plan screen on top of the settings path.
  static void tap(model::HomeModel& model);
};

}  // namespace ui
