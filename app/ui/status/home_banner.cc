/*
 * Turns the home model's current notice into what the banner draws, and runs the notice's actions.
 * An update builds the notice from the chosen source and hands it to take(), which keeps two
 * copies: the present one, which actions need, and the last one seen, which the texts read.
 */
#include "ui/status/home_banner.h"

#include "design/typography.h"
#include "model/app_model.h"
#include "ui/status/home_notices.h"
#include "ui/status/home_state.h"

namespace ui {

BannerForm bannerForm(bool compactAsked, bool hasBody, design::TypeSize size) {
  const bool large = design::isAccessibilitySize(size);
  BannerForm form;
  // Compact needs both the request and a normal text size, while body and padding follow the
  // request alone. Asked for compact at an accessibility size with a body: compact false, body
  // false, padding 12, indent 0.
  form.compact = compactAsked && !large;
  form.body = hasBody && !compactAsked;
  form.padding = compactAsked ? 12 : 16;
  form.actionIndent = large ? 0 : 48;
  return form;
}

HomeNoticeCard::HomeNoticeCard(QObject* parent) : ViewModel(parent) {}

void HomeNoticeCard::setHomeModel(model::HomeModel* home) {
  // The application model must go first, because update() prefers it to `home_`.
  setModel(nullptr);
  home_ = home;
  refresh();
}

void HomeNoticeCard::setSource(Source source) {
  if (source == source_) return;
  source_ = source;
  Q_EMIT sourceChanged();
  refresh();
}

void HomeNoticeCard::update() {
  // The application model is watched for going away; a fixture's outlives the card.
  model::HomeModel* home = model() ? static_cast<model::HomeModel*>(model()) : home_;
  // Returning without take() leaves a notice given to setProblem() in place.
  if (!home || source_ == Source::none) return;
  switch (source_) {
    case Source::server:
      take(HomeNotices::serverNotice(*home));
      break;
    case Source::panel: {
      std::optional<HomeProblem> problem = HomeState(*home).problem;
      take(problem ? std::move(problem) : HomeNotices::serverNotice(*home));
      break;
    }
    case Source::slot:
    case Source::none:
      take(HomeNotices::slot(HomeState(*home), *home));
      break;
  }
}

void HomeNoticeCard::take(std::optional<HomeProblem> problem) {
  problem_ = std::move(problem);
  // An absent notice leaves `shown_` alone, so the texts outlast `problem_`.
  if (problem_) shown_ = problem_;
}

void HomeNoticeCard::setProblem(std::optional<HomeProblem> problem) {
  take(std::move(problem));
  refresh();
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
  // Tests `problem_`, not `shown_`: a tap on a banner already fading out finds no action.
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
  // Set before the run, which may itself take the notice away, so the flag already belongs to this
  // action by then.
  leavesFast_ = taken.fast;
  refresh();
  taken.run();
}

BannerForm HomeNoticeCard::form(bool compactAsked, design::TypeSize size) const {
  return bannerForm(compactAsked, hasBody(), size);
}

}  // namespace ui
