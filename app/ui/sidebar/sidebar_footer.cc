#include "ui/sidebar/sidebar_footer.h"

#include "core/l10n.h"
#include "model/app_model.h"
#include "model/stealth_allowance.h"
#include "ui/sidebar/sidebar_rows.h"

namespace ui {

using Tone = design::PlanMeters::Tone;

SidebarFooterState::SidebarFooterState(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &SidebarFooterState::changed);
}

QObject* SidebarFooterState::model() const { return model_.data(); }

void SidebarFooterState::setModel(QObject* model) {
  auto* app = qobject_cast<model::AppModel*>(model);
  if (app == model_) return;
  model_ = app;
  watch_.watch(app);
  Q_EMIT modelChanged();
  Q_EMIT changed();
}

bool SidebarFooterState::autoOn() const { return model_ && model_->autoOn(); }

QString SidebarFooterState::serverTypeText() const {
  return core::L(model::titleKey(model_ ? model_->serverType() : model::ServerType::automatic));
}

bool SidebarFooterState::stealthOn() const { return model_ && model_->stealthOn(); }

qint64 SidebarFooterState::allowance() const {
  return model_ ? model::stealthAllowance(model_->entitlement(), model_->plans())
                : model::kDefaultStealthAllowance;
}

QString SidebarFooterState::stealthBody() const { return model::stealthBody(allowance()); }

QString SidebarFooterState::lineText() const {
  if (!model_) return {};
  return sidebarStealthLine(model_->entitlement(), allowance(), model_->stealthSetting(),
                            model_->now())
      .text;
}

bool SidebarFooterState::lineWarning() const {
  return model_ && sidebarStealthLine(model_->entitlement(), allowance(), model_->stealthSetting(),
                                      model_->now())
                           .tone == Tone::warning;
}

bool SidebarFooterState::lineShown() const {
  if (!model_) return false;
  return sidebarStealthLineShown(
      autoOn(), sidebarStealthLine(model_->entitlement(), allowance(), model_->stealthSetting(),
                                   model_->now()));
}

void SidebarFooterState::flip(bool on) {
  if (model_) model_->setStealth(on);
}

void SidebarFooterState::openServerType() {
  if (!model_) return;
  model_->setOpenServerType(true);
  Q_EMIT openSettingsRequested();
}

}  // namespace ui
