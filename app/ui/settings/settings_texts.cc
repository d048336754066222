/*
 * Puts together the explanations and the version text; the overloads that take the application
 * model only pick values from it for the ones that take plain values, so both ways give the same
 * text.
 */
#include "ui/settings/settings_texts.h"

#include "core/l10n.h"
#include "model/stealth_allowance.h"

using namespace Qt::StringLiterals;

namespace ui {

QString SettingsView::stealthBody(const model::AppModel& model) {
  return stealthBody(model.entitlement(), model.plans());
}

QString SettingsView::stealthBody(const std::optional<core::Entitlement>& entitlement,
                                  const std::optional<core::PlanList>& plans) {
  return model::stealthBody(model::stealthAllowance(entitlement, plans));
}

QString SettingsView::directSitesBody(const model::AppModel& model) {
  return directSitesBody(model.killSwitch());
}

QString SettingsView::directSitesBody(bool killSwitch) {
  QString text = core::L(u"settings.directSites.body"_s);
  if (killSwitch) text += u'\n' + core::L(u"settings.directSites.killSwitch"_s);
  return text;
}

QString SettingsView::version() { return version(core::BundleInfo::main()); }

// Short version "2.1" with build "40" gives "2.1 (40)"; the space and brackets stay when a part is
// missing.
QString SettingsView::version(const core::BundleInfo& info) {
  return info.shortVersion.value_or(QString()) + u" ("_s + info.version.value_or(QString()) + u')';
}

}  // namespace ui
