// The account summary of the home screen and the menu-bar panel, the account's plan, and
// the one timer that tells their watchers when the clock alone changes the summary or
// the service notice shown.
#include <algorithm>

#include "model/app_model.h"

namespace model {
namespace {

constexpr qint64 kDayMs = 86'400'000;
// The timer is aimed at most this far ahead, and aimed again when it fires early.
constexpr qint64 kLongestWaitMs = kDayMs;

// The card kind a status names; none for a status that serves (such as "active").
std::optional<PlanCard> statusCard(const QString& status) {
  if (status == u"none") return PlanCard::none();
  if (status == u"on_hold") return PlanCard::onHold();
  if (status == u"expired" || status == u"revoked") return PlanCard::ended();
  return std::nullopt;
}

// When the whole days left of `e` next drop by one, as Entitlement::daysLeft counts them.
std::optional<QDateTime> nextDayEdge(const core::Entitlement& e, const QDateTime& now) {
  if (!e.periodEnd || !e.fetchedAt) return std::nullopt;  // without a receipt time no day passes
  // The service's clock stands still while the local one is behind the receipt.
  const QDateTime from = std::max(now, *e.fetchedAt);
  const qint64 remaining = e.serverTime.msecsTo(*e.periodEnd) - e.fetchedAt->msecsTo(from);
  if (remaining <= 0) return std::nullopt;
  // The count drops when the remaining time reaches the next lower whole number of days.
  const qint64 lower = (remaining - 1) / kDayMs * kDayMs;
  return from.addMSecs(remaining - lower);
}

}  // namespace

PlanCard AppModel::planCard() const { return planCard(entitlement_, entitlementFailed_, now()); }

PlanCard AppModel::planCard(const std::optional<core::Entitlement>& entitlement, bool failed,
                            const QDateTime& now) {
  if (!entitlement) return failed ? PlanCard::failed() : PlanCard::loading();
  if (auto card = statusCard(entitlement->status)) return *card;
  const auto days = static_cast<int>(entitlement->daysLeft(now));
  return PlanCard::active(days, static_cast<int>(entitlement->devicesUsed),
                          static_cast<int>(entitlement->deviceLimit),
                          entitlement->autoRenew ? std::nullopt : entitlement->periodEnd);
}

std::optional<core::Plan> AppModel::plan() const {
  if (entitlement_ && entitlement_->plan) return entitlement_->plan;
  if (plans_) return plans_->active();
  return std::nullopt;
}

// ---- The clock of the banner and the plan card ----

void AppModel::wireAccountClock() {
  accountClock_.setSingleShot(true);
  connect(&accountClock_, &QTimer::timeout, this, [this] {
    if (accountEdge_ && env_.now() >= *accountEdge_) {
      Q_EMIT bannerChanged();
      Q_EMIT planCardChanged();
    }
    aimAccountClock();
  });
  for (const auto signal : {&AppModel::broadcastsChanged, &AppModel::dismissedBroadcastsChanged,
                            &AppModel::clientCountryChanged}) {
    connect(this, signal, this, [this] {
      Q_EMIT bannerChanged();
      aimAccountClock();
    });
  }
  for (const auto signal : {&AppModel::entitlementChanged, &AppModel::entitlementFailedChanged}) {
    connect(this, signal, this, [this] {
      Q_EMIT planCardChanged();
      aimAccountClock();
    });
  }
  aimAccountClock();
}

void AppModel::aimAccountClock() {
  accountEdge_ = nextAccountEdge();
  if (!accountEdge_) {
    accountClock_.stop();
    return;
  }
  const qint64 wait = std::clamp<qint64>(env_.now().msecsTo(*accountEdge_), 0, kLongestWaitMs);
  accountClock_.start(static_cast<int>(wait));
}

std::optional<QDateTime> AppModel::nextAccountEdge() const {
  const QDateTime now = env_.now();
  std::optional<QDateTime> next;
  const auto consider = [&next, &now](const QDateTime& at) {
    if (at.isValid() && at > now && (!next || at < *next)) next = at;
  };
  for (const core::Broadcast& b : broadcasts_) {
    if (dismissedBroadcasts_.contains(b.id)) continue;
    consider(b.startsAt);
    consider(b.endsAt);
  }
  if (entitlement_ && !statusCard(entitlement_->status)) {
    if (const auto edge = nextDayEdge(*entitlement_, now)) consider(*edge);
  }
  return next;
}

}  // namespace model
