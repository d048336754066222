// The explanations and the version text that the settings list, the choice screens and the
// settings window's panes share.
#pragma once

#include <optional>

#include <QString>

#include "core/bundle_info.h"
#include "core/entitlement.h"
#include "core/plan.h"
#include "model/app_model.h"

namespace ui {

// Texts in the current language, looked up at each call; no state.
class SettingsView {
 public:
  // The stealth servers' explanation with the account's stealth allowance, trimmed: the
  // entitlement's when above 0, else the plan's, else the default.
  [[nodiscard]] static QString stealthBody(const model::AppModel& model);
  [[nodiscard]] static QString stealthBody(const std::optional<core::Entitlement>& entitlement,
                                           const std::optional<core::PlanList>& plans);
  // The direct-sites explanation; while the kill switch is on, a line feed and its note.
  [[nodiscard]] static QString directSitesBody(const model::AppModel& model);
  [[nodiscard]] static QString directSitesBody(bool killSwitch);
  // "<short version> (<build>)", each part empty when the bundle lacks it.
  [[nodiscard]] static QString version();
  [[nodiscard]] static QString version(const core::BundleInfo& info);
};

}  // namespace ui
