/*
 * Reduces the model's plan card to one of five kinds, with the text or entitlement that kind
 * needs, a note on old account data and a spoken summary. The constructor settles the kind first,
 * because the spoken text is chosen by it, and adds the stale note last. The tap is separate: it
 * reads the model anew and does not depend on a HomePlan built earlier.
 */
#include "ui/home/home_plan.h"

#include "core/l10n.h"
#include "design/plan_meters.h"

namespace ui {
namespace {

// Account data older than this carries the time it was fetched.
constexpr qint64 kStaleAfterMs = 300'000;

}  // namespace

HomePlan::HomePlan(const model::HomeModel& model) {
  switch (model.planCard().kind()) {
    case model::PlanCard::Kind::active:
      // The card may still say active for an entitlement cleared meanwhile.
      entitlement = model.entitlement();
      // Serving thus implies a set entitlement, which the dereference for the spoken text below
      // relies on.
      kind = entitlement ? Kind::serving : Kind::loading;
      break;
    case model::PlanCard::Kind::loading:
      kind = Kind::loading;
      break;
    case model::PlanCard::Kind::failed:
      kind = Kind::failed;
      break;
    case model::PlanCard::Kind::none:
      kind = Kind::none;
      break;
    case model::PlanCard::Kind::onHold:
      kind = Kind::blocked;
      blockedText = core::L(QStringLiteral("error.PLAN_EXPIRED.onHold"));
      break;
    case model::PlanCard::Kind::ended:
      kind = Kind::blocked;
      blockedText = core::L(QStringLiteral("home.plan.ended"));
      break;
  }

  const QDateTime now = model.now();
  // The test is strict: data 300000 ms old is not yet stale, 300001 ms is. Without a fetch time
  // there is no note.
  if (const std::optional<QDateTime>& at = model.entitlementAt();
      at && at->msecsTo(now) > kStaleAfterMs) {
    stale =
        core::L(QStringLiteral("common.updatedAt"), {{QStringLiteral("time"), core::L->time(*at)}});
  }

  switch (kind) {
    case Kind::blocked:
      a11y = blockedText;
      break;
    case Kind::serving:
      a11y = design::PlanMeters::cardA11y(*entitlement, model.effectiveKind(),
                                          model.stealthSetting(), now);
      break;
    case Kind::loading:
      a11y = core::L(QStringLiteral("common.loading"));
      break;
    case Kind::failed:
      a11y = core::L(QStringLiteral("home.chip.failed"));
      break;
    case Kind::none:
      a11y = core::L(QStringLiteral("home.chip.none"));
      break;
  }
  if (stale) a11y += QStringLiteral(", ") + *stale;
}

void HomePlan::tap(model::HomeModel& model) {
  if (!model.entitlement()) {
    // The lambda holds a plain pointer, so the model must still exist when it runs.
    model.later([m = &model] { return m->refreshEntitlement(true); });
    return;
  }
  QList<model::Route> path = model.path();
  path.append(model::Route::plan);
  model.setPath(std::move(path));
}

}  // namespace ui
