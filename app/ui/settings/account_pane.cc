/*
 * Builds the account pane's texts and flags from the signed-in user and the entitlement, and
 * pushes routes onto the settings stack. AccountPane keeps no copy of them: each getter goes
 * through content(), which rebuilds the whole struct from the model and the current language, or
 * from no user and no entitlement while there is no model.
 */
#include "ui/settings/account_pane.h"

#include "core/isolate.h"
#include "core/l10n.h"
#include "model/app_model.h"

using namespace Qt::StringLiterals;

namespace ui {

AccountContent accountContent(const std::optional<core::User>& user,
                              const std::optional<core::Entitlement>& entitlement,
                              const QString& lang) {
  AccountContent c;
  c.email = core::ltr(user ? user->email : QString());
  // An entitlement without a plan counts as none: the name falls back to the "plan.status.none"
  // text and the pill stays unset, so hasPill() is false.
  if (entitlement && entitlement->plan) {
    c.planName = entitlement->plan->name.displayName(lang);
    c.pill = entitlement->status;
  } else {
    c.planName = core::L(u"plan.status.none"_s);
  }
  c.deviceCode = user && user->role == u"user";
  // Only a definite true offers a change; without a user, or with any other value, the link offers
  // to set a password.
  c.passwordKey = user && user->hasPassword == true ? u"settings.password.change"_s
                                                    : u"settings.password.set"_s;
  return c;
}

AccountContent AccountPane::content() const {
  if (!model()) return accountContent(std::nullopt, std::nullopt, core::L10n::shared().lang());
  return accountContent(model()->user(), model()->entitlement(), core::L10n::shared().lang());
}

QString AccountPane::passwordTitle() const {
  const QString key = content().passwordKey;
  return core::L(key);
}

void AccountPane::open(const QString& route) {
  if (!model()) return;
  static const QList<std::pair<QStringView, model::Route>> links{
      {u"deviceCode", model::Route::deviceCode},
      {u"password", model::Route::password},
      {u"deleteAccount", model::Route::deleteAccount}};
  for (const auto& [name, value] : links) {
    if (name != route) continue;
    QList<model::Route> path = model()->path();
    path.push_back(value);
    model()->setPath(std::move(path));
    return;
  }
}


}  // namespace ui
