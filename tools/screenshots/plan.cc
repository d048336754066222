// Fixture states of the plan and usage dashboard: a serving plan with both meters, on hold, a
// plan-less entitlement with its pill, no entitlement, a plan that no longer serves, many
// devices, and the tiles stacked at an accessibility size; the usage route's view alike.
#include "app/model/fakes.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kGB = 1'000'000'000;

// A serving plan on the fixture clock: 12 days left, 2 of 5 devices, normal data against
// its fair use and part of the stealth allowance, the meters resetting before the period
// ends.
core::Entitlement plan(const QDateTime& now) {
  core::Entitlement e = model::testing::servingEntitlement();
  e.serverTime = now;
  e.fetchedAt = now;
  e.plan = core::Plan{.id = u"pro"_s,
                      .name = {.en = u"Pro yearly"_s, .fa = u"حرفه‌ای سالانه"_s},
                      .stealthAllowanceBytes = 20 * kGB};
  e.periodEnd = now.addDays(12).addSecs(-3600);
  e.cycleEnd = now.addDays(5);
  e.autoRenew = true;
  e.deviceLimit = 5;
  e.devicesUsed = 2;
  e.normal.usedBytes = 38'400'000'000;
  e.normal.fairUseBytes = 200 * kGB;
  e.stealth.allowanceBytes = 20 * kGB;
  e.stealth.usedBytes = 6'500'000'000;
  e.stealth.remainingBytes = e.stealth.allowanceBytes - e.stealth.usedBytes;
  return e;
}

State page(const QString& view, const QString& name, std::function<void(Fixture&)> setUp) {
  State s{view, name, u"%1 { anchors.fill: parent; loads: false }"_s.arg(view)};
  s.width = 560;
  s.height = 720;
  s.setUp = std::move(setUp);
  return s;
}

void serving(Fixture& f) {
  f.model.setStealthOn(true);
  f.model.setEntitlement(plan(f.model.now()));
}

}  // namespace

void addPlanStates(Registry& r) {
  for (const QString& view : {u"PlanView"_s, u"UsageView"_s})
    r.add(page(view, u"serving"_s, serving));
  r.add(page(u"PlanView"_s, u"onHold"_s, [](Fixture& f) {
    core::Entitlement e = plan(f.model.now());
    e.status = u"on_hold"_s;
    e.serving = false;
    e.autoRenew = false;
    f.model.setEntitlement(e);
  }));
  r.add(page(u"PlanView"_s, u"noPlan"_s, [](Fixture& f) {
    core::Entitlement e = model::testing::servingEntitlement(false);
    e.status = u"expired"_s;
    f.model.setEntitlement(e);
  }));
  r.add(page(u"PlanView"_s, u"noEntitlement"_s, [](Fixture&) {}));
  r.add(page(u"PlanView"_s, u"manyDevices"_s, [](Fixture& f) {
    core::Entitlement e = plan(f.model.now());
    e.deviceLimit = 12;
    e.devicesUsed = 3;
    e.cycleEnd = e.periodEnd;
    f.model.setEntitlement(e);
  }));
  // Tall enough to show the stacked tiles under the card.
  State large = page(u"PlanView"_s, u"accessibilitySize"_s, [](Fixture& f) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
    serving(f);
  });
  large.height = 2000;
  r.add(large);
}

}  // namespace screenshots
