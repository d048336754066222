/*
 * Builds the plan face that the card and the row draw, and keeps it current for QML. planFace()
 * takes kind, texts and spoken summary from HomePlan and adds meters and facts only while the plan
 * serves. HomePlanView stores the result in update(), and its getters read that copy. The same
 * update sets a timer for the moment the data turns stale, which leads back through refresh().
 */
#include "ui/home/home_plan_view.h"

#include <algorithm>

#include "core/l10n.h"
#include "design/plan_meter_views.h"
#include "model/app_model.h"

namespace ui {

using namespace Qt::StringLiterals;
using design::PlanMeters;

namespace {

// As HomePlan counts it: account data older than this is stale.
constexpr qint64 kStaleAfterMs = 300'000;

QString count(qint64 n) { return core::L->num(static_cast<double>(n), 0, false); }

}  // namespace

// A missing meter or fraction counts as 0. The clamp then turns 0 into 0.01, leaves 0.4 alone and
// cuts 1.3 to 1.
PlanGauge planGauge(const std::optional<PlanMeters::Meter>& fair) {
  PlanGauge gauge;
  const double f = fair && fair->fraction ? *fair->fraction : 0;
  gauge.arc = std::clamp(f, 0.01, 1.0);
  gauge.warning = fair && fair->warning;
  return gauge;
}

PlanFace planFace(const model::HomeModel& model) {
  const HomePlan plan(model);
  PlanFace face;
  face.kind = plan.kind;
  face.blockedText = plan.blockedText;
  face.stale = plan.stale;
  face.a11y = plan.a11y;
  // For the other kinds the serving fields keep their defaults, and the dereference below is never
  // reached without an entitlement.
  if (plan.kind != HomePlan::Kind::serving || !plan.entitlement) return face;

  const core::Entitlement& e = *plan.entitlement;
  // One reading of the clock serves the plan line, both meters and the day count, so they agree
  // with each other.
  const QDateTime now = model.now();
  const PlanMeters::PlanLine line = PlanMeters::planLine(e, now);
  face.lead = line.lead;
  face.segments = line.segments;
  // This relies on planLine() putting the end date last among the segments.
  if (!e.autoRenew && !line.segments.isEmpty()) face.endLine = line.segments.last();
  face.fair = PlanMeters::fairUse(e, model.effectiveKind(), now);
  face.stealth = PlanMeters::stealth(e, model.stealthSetting(), now);
  face.gauge = planGauge(face.fair);
  const qint64 days = e.daysLeft(now);
  face.daysValue = count(days);
  face.daysLabel = core::L->plural(u"home.plan.days"_s, days);
  face.devicesValue = core::L(u"home.plan.devicesValue"_s, {{u"used"_s, count(e.devicesUsed)},
                                                            {u"limit"_s, count(e.deviceLimit)}});
  face.devicesLabel = core::L(u"home.plan.devicesLabel"_s);
  return face;
}

HomePlanView::HomePlanView(QObject* parent) : ViewModel(parent) {
  staleTimer_.setSingleShot(true);
  connect(&staleTimer_, &QTimer::timeout, this, &HomePlanView::refresh);
}

void HomePlanView::setHomeModel(model::HomeModel* home) {
  // Null is accepted: with no application model either, update() falls back to a default face,
  // whose kind is loading.
  home_ = home;
  refresh();
}

model::HomeModel* HomePlanView::home() const {
  // The application model is watched for going away; a fixture's outlives the view.
  return model() ? static_cast<model::HomeModel*>(model()) : home_;
}

void HomePlanView::update() {
  model::HomeModel* m = home();
  face_ = m ? planFace(*m) : PlanFace{};
  // Stopped first, so a wait begun for earlier data cannot outlast it.
  staleTimer_.stop();
  if (m && !face_.stale) {
    if (const std::optional<QDateTime>& at = m->entitlementAt()) {
      // Data 120000 ms old gives 300000 - 120000 + 1 = 180001 ms. The extra millisecond is needed
      // because HomePlan calls data stale only once it is older than the limit.
      const qint64 due = kStaleAfterMs - at->msecsTo(m->now()) + 1;
      // A fetch time far ahead of the clock would give a wait too long for an int. The cap of one
      // hour keeps the cast in range, and the next update works out the rest.
      if (due > 0) staleTimer_.start(static_cast<int>(std::min<qint64>(due, 3'600'000)));
    }
  }
}

// HomePieces::planLine() looks these names up and treats an unknown one as serving, so a name
// changed only here would hide the plan line without an error.
QString HomePlanView::kind() const {
  switch (face_.kind) {
    case HomePlan::Kind::blocked:
      return u"blocked"_s;
    case HomePlan::Kind::serving:
      return u"serving"_s;
    case HomePlan::Kind::loading:
      return u"loading"_s;
    case HomePlan::Kind::failed:
      return u"failed"_s;
    case HomePlan::Kind::none:
      return u"none"_s;
  }
  return u"loading"_s;
}

QVariant HomePlanView::fair() const { return design::meterValue(face_.fair); }

QVariant HomePlanView::stealth() const { return design::meterValue(face_.stealth); }

void HomePlanView::tap() {
  if (model::HomeModel* m = home()) HomePlan::tap(*m);
}

}  // namespace ui
