/*
 * Keeps the index of the onboarding slide shown and derives its texts, buttons and arrow keys from
 * it. Pages count from 0 in the code and from 1 in the text keys and spoken names. Moves pass
 * through turn(), which refuses a page out of range, so its callers need no check of their own.
 * Skipping, or advancing from the last slide, ends in finish().
 */
#include "ui/onboarding/mac_onboarding.h"

#include "core/compat.h"
#include "core/l10n.h"
#include "model/app_model.h"

namespace ui {

using namespace Qt::StringLiterals;

namespace {

// Compares the whole string, so `lang` has to be the bare language code.
bool rightToLeft(const QString& lang) { return lang == u"fa" || lang == u"ar"; }

}  // namespace

QString OnboardingPages::titleKey(int page) { return u"onboarding.slide%1.title"_s.arg(page + 1); }

QString OnboardingPages::bodyKey(int page) { return u"onboarding.slide%1.body"_s.arg(page + 1); }

QString OnboardingPages::primaryKey(int page) {
  return page == kCount - 1 ? u"onboarding.getStarted"_s : u"common.next"_s;
}

QString OnboardingPages::backArrow(const QString& lang) {
  return rightToLeft(lang) ? u"Right"_s : u"Left"_s;
}

QString OnboardingPages::forwardArrow(const QString& lang) {
  return rightToLeft(lang) ? u"Left"_s : u"Right"_s;
}

const design::AnimationPreset& OnboardingPages::turnAnimation(bool reduceMotion) {
  return reduceMotion ? design::vxFast : design::vxSettle;
}

MacOnboardingPager::MacOnboardingPager(QObject* parent) : ViewModel(parent) {}

void MacOnboardingPager::setWindow(QObject* window) {
  if (window == window_) return;
  window_ = window;
  refresh();
}

void MacOnboardingPager::setReduceMotion(bool reduce) {
  if (reduce == reduceMotion_) return;
  reduceMotion_ = reduce;
  refresh();
}

QString MacOnboardingPager::backArrow() const {
  return OnboardingPages::backArrow(core::L10n::shared().lang());
}

QString MacOnboardingPager::forwardArrow() const {
  return OnboardingPages::forwardArrow(core::L10n::shared().lang());
}

bool MacOnboardingPager::turn(int target) {
  // Lets back() on page 0 and arrowForward() on page 2 do nothing: they ask for -1 and 3.
  if (!OnboardingPages::valid(target) || target == page_) return false;
  page_ = target;
  refresh();
  // Runs after page_ is set, so the title spoken is the new slide's.
  core::UIAccessibility::post(core::UIAccessibility::Notification::announcement,
                              core::L(OnboardingPages::titleKey(page_)), window_.data());
  return true;
}

void MacOnboardingPager::advance() {
  if (page_ == OnboardingPages::kCount - 1) {
    finish();
  } else {
    turn(page_ + 1);
  }
}

QString MacOnboardingPager::dotName(int index) {
  return core::L(u"onboarding.page"_s,
                 {{u"index"_s, core::L->num(index + 1, 0, false)},
                  {u"count"_s, core::L->num(OnboardingPages::kCount, 0, false)}});
}

void MacOnboardingPager::finish() {
  // Without a model nothing is recorded and the page stays as it is.
  if (model()) model()->setOnboarded(true);
}

}  // namespace ui
