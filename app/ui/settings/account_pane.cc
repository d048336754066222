#include "ui/settings/account_pane.h"

#include "core/isolate.h"
#include "core/l10n.h"

using namespace Qt::StringLiterals;

namespace ui {

AccountContent accountContent(const std::optional<core::User>& user,
                              const std::optional<core::Entitlement>& entitlement,
                              const QString& lang) {
  AccountContent c;
  c.email = core::ltr(user ? user->email : QString());
  if (entitlement && entitlement->plan) {
    c.planName = entitlement->plan->name.displayName(lang);
    c.pill = entitlement->status;
  } else {
    c.planName = core::L(u"plan.status.none"_s);
  }
  c.deviceCode = user && user->role == u"user";
  c.passwordKey = user && user->hasPassword == true ? u"settings.password.change"_s
                                                    : u"settings.password.set"_s;
  return c;
}

AccountPane::AccountPane(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &AccountPane::changed);
}

void AccountPane::setModel(model::AppModel* model) {
  if (model_ == model) return;
  for (const auto& w : watches_) disconnect(w);
  watches_.clear();
  model_ = model;
  if (model_) {
    using M = model::AppModel;
    for (auto signal : {&M::userChanged, &M::entitlementChanged})
      watches_.push_back(connect(model_.data(), signal, this, &AccountPane::changed));
  }
  Q_EMIT changed();
}

AccountContent AccountPane::content() const {
  if (!model_) return accountContent(std::nullopt, std::nullopt, core::L10n::shared().lang());
  return accountContent(model_->user(), model_->entitlement(), core::L10n::shared().lang());
}

QString AccountPane::passwordTitle() const {
  const QString key = content().passwordKey;
  return core::L(key);
}

void AccountPane::open(const QString& route) {
  if (!model_) return;
  static const QList<std::pair<QStringView, model::Route>> links{
      {u"deviceCode", model::Route::deviceCode},
      {u"password", model::Route::password},
      {u"deleteAccount", model::Route::deleteAccount}};
  for (const auto& [name, value] : links) {
    if (name != route) continue;
    QList<model::Route> path = model_->path();
    path.push_back(value);
    model_->setPath(std::move(path));
    return;
  }
}

}  // namespace ui
