/*
 * Answers the footer's questions from the application model on each call, so nothing here can go
 * stale. Without a model the getters fall back to false, empty text or defaults, and the two
 * actions do nothing. The text, tone and visibility of the line come from the same computation
 * over the same inputs, so they agree.
 */
#include "ui/sidebar/sidebar_footer.h"

#include "core/l10n.h"
#include "model/app_model.h"
#include "model/stealth_allowance.h"
#include "ui/sidebar/sidebar_rows.h"

namespace ui {

using Tone = design::PlanMeters::Tone;

SidebarFooterState::SidebarFooterState(QObject* parent) : ViewModel(parent) {}

bool SidebarFooterState::autoOn() const { return model() && model()->autoOn(); }

QString SidebarFooterState::serverTypeText() const {
  return core::L(model::titleKey(model() ? model()->serverType() : model::ServerType::automatic));
}

bool SidebarFooterState::stealthOn() const { return model() && model()->stealthOn(); }

// The default without a model still gives stealthBody() a number for its sentence.
qint64 SidebarFooterState::allowance() const {
  return model() ? model::stealthAllowance(model()->entitlement(), model()->plans())
                 : model::kDefaultStealthAllowance;
}

QString SidebarFooterState::stealthBody() const { return model::stealthBody(allowance()); }

QString SidebarFooterState::lineText() const {
  if (!model()) return {};
  return sidebarStealthLine(model()->entitlement(), allowance(), model()->stealthSetting(),
                            model()->now())
      .text;
}

bool SidebarFooterState::lineWarning() const {
  return model() && sidebarStealthLine(model()->entitlement(), allowance(),
                                       model()->stealthSetting(), model()->now())
                            .tone == Tone::warning;
}

bool SidebarFooterState::lineShown() const {
  if (!model()) return false;
  return sidebarStealthLineShown(
      autoOn(), sidebarStealthLine(model()->entitlement(), allowance(), model()->stealthSetting(),
                                   model()->now()));
}

void SidebarFooterState::flip(bool on) {
  if (model()) model()->setStealth(on);
}

// The model is marked before the signal goes out: a directly connected slot runs inside the emit
// and must already find the mark.
void SidebarFooterState::openServerType() {
  if (!model()) return;
  model()->setOpenServerType(true);
  Q_EMIT openSettingsRequested();
}

}  // namespace ui
