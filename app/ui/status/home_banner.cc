#include "ui/status/home_banner.h"

#include "core/l10n.h"
#include "design/typography.h"
#include "model/app_model.h"
#include "ui/status/home_notices.h"
#include "ui/status/home_state.h"

namespace ui {

BannerForm bannerForm(bool compactAsked, bool hasBody, design::TypeSize size) {
  const bool large = design::isAccessibilitySize(size);
  BannerForm form;
  form.compact = compactAsked && !large;
  form.body = hasBody && !compactAsked;
  form.padding = compactAsked ? 12 : 16;
  form.actionIndent = large ? 0 : 48;
  return form;
}

HomeNoticeCard::HomeNoticeCard(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &HomeNoticeCard::refresh);
}

QObject* HomeNoticeCard::model() const { return model_.data(); }

void HomeNoticeCard::setModel(QObject* model) {
  auto* app = qobject_cast<model::AppModel*>(model);
  if (app == model_) return;
  model_ = app;
  home_ = nullptr;
  watch();
  Q_EMIT modelChanged();
  refresh();
}

void HomeNoticeCard::setHomeModel(model::HomeModel* home) {
  model_ = nullptr;
  home_ = home;
  watch();
  refresh();
}

void HomeNoticeCard::setSource(Source source) {
  if (source == source_) return;
  source_ = source;
  Q_EMIT modelChanged();
  refresh();
}

void HomeNoticeCard::watch() {
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  if (!model_) return;
  using M = model::AppModel;
  // Everything the home state and the notices read.
  for (void (M::*signal)() :
       {&M::connChanged, &M::tryingChanged, &M::onlineChanged, &M::entitlementChanged,
        &M::serverNoticeChanged, &M::normalTryChanged, &M::offerChanged, &M::shieldChanged,
        &M::broadcastsChanged, &M::dismissedBroadcastsChanged, &M::resultChanged,
        &M::locationsChanged, &M::busyMovedFromChanged, &M::tryingStealthChanged,
        &M::effectiveKindChanged, &M::selectionChanged, &M::bannerChanged})
    watches_.push_back(connect(model_.data(), signal, this, &HomeNoticeCard::refresh));
}

void HomeNoticeCard::refresh() {
  // The application model is watched for going away; a fixture's outlives the card.
  model::HomeModel* home = model_ ? static_cast<model::HomeModel*>(model_.data()) : home_;
  if (!home || source_ == Source::none) return;
  switch (source_) {
    case Source::server:
      setProblem(HomeNotices::serverNotice(*home));
      break;
    case Source::panel: {
      std::optional<HomeProblem> problem = HomeState(*home).problem;
      setProblem(problem ? std::move(problem) : HomeNotices::serverNotice(*home));
      break;
    }
    case Source::slot:
    case Source::none:
      setProblem(HomeNotices::slot(HomeState(*home), *home));
      break;
  }
}

void HomeNoticeCard::setProblem(std::optional<HomeProblem> problem) {
  problem_ = std::move(problem);
  if (problem_) shown_ = problem_;
  Q_EMIT noticeChanged();
}

design::BannerKind HomeNoticeCard::kind() const {
  return shown_ ? shown_->kind : design::BannerKind::neutral;
}

QString HomeNoticeCard::icon() const { return shown_ ? shown_->icon : QString(); }
QString HomeNoticeCard::title() const { return shown_ ? shown_->title : QString(); }

QString HomeNoticeCard::body() const { return shown_ && shown_->body ? *shown_->body : QString(); }

QString HomeNoticeCard::primaryLabel() const {
  return hasPrimary() ? shown_->primary->label : QString();
}

QString HomeNoticeCard::secondaryLabel() const {
  return hasSecondary() ? shown_->secondary->label : QString();
}

QString HomeNoticeCard::closeLabel() const { return hasClose() ? shown_->close->label : QString(); }

const std::optional<HomeAction>& HomeNoticeCard::action(Action which) const {
  static const std::optional<HomeAction> none;
  if (!problem_) return none;
  switch (which) {
    case Action::primary:
      return problem_->primary;
    case Action::secondary:
      return problem_->secondary;
    case Action::close:
      return problem_->close;
  }
  return none;
}

void HomeNoticeCard::run(Action which) {
  const std::optional<HomeAction>& chosen = action(which);
  if (!chosen || !chosen->run) return;
  // Copied first: the run may change the model, which replaces the notice.
  const HomeAction taken = *chosen;
  if (taken.fast != leavesFast_) {
    leavesFast_ = taken.fast;
    Q_EMIT leavesFastChanged();
  }
  taken.run();
}

BannerForm HomeNoticeCard::form(bool compactAsked, design::TypeSize size) const {
  return bannerForm(compactAsked, hasBody(), size);
}

}  // namespace ui
