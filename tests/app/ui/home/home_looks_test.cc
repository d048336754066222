// What the pulse cards and the signal plan row show, decided without a window: the
// readouts and their spoken value, the plan's lead, facts, gauge and meters, and the tap.
#include <gtest/gtest.h>

#include "app/ui/status/home_fake.h"
#include "ui/home/home_pieces.h"
#include "ui/home/home_plan_view.h"
#include "ui/home/home_readouts.h"

namespace ui::testing {
namespace {

using namespace Qt::StringLiterals;
using model::PlanCard;

// Decimal, 10^9 and not 2^30; the fractions expected below need only that both sides use the same
// unit.
constexpr qint64 kGB = 1'000'000'000;

class HomeLooks : public HomeTest {
 protected:
  // Serving, 12 days left on the fake's clock, 2 of 5 devices.
  core::Entitlement serving(bool renews) {
    core::Entitlement e = plan(u"active"_s, true);
    // Server time and fetch time both equal the fake's clock, so neither an offset nor an age
    // enters the day count.
    e.serverTime = model.nowValue;
    e.fetchedAt = model.nowValue;
    // A minute short of twelve days: 11 days, 23 hours and 59 minutes remain, which goes with the
    // 12 that show() gives the card.
    e.periodEnd = model.nowValue.addDays(12).addSecs(-60);
    e.cycleEnd = e.periodEnd;
    e.autoRenew = renews;
    e.deviceLimit = 5;
    e.devicesUsed = 2;
    e.normal.fairUseBytes = 100 * kGB;
    return e;
  }
  // Sets the entitlement and the card separately, since the model holds them as two values. The
  // card's 12, 2 and 5 repeat what serving() puts into the entitlement, so change them together.
  void show(const core::Entitlement& e) {
    model.entitlementValue = e;
    model.planCardValue = PlanCard::active(12, 2, 5, std::nullopt);
  }
};

TEST_F(HomeLooks, ReadoutsWithNoTrafficAndTheirSpokenValue) {
  const QList<Readout> idle = pulseReadouts(0, 0, 0, 0);
  // Fatal, because the lines below index 0 to 2.
  ASSERT_EQ(idle.size(), 3);
  EXPECT_EQ(idle[0].icon, u"arrow.down"_s);
  EXPECT_EQ(idle[1].icon, u"arrow.up"_s);
  EXPECT_EQ(idle[2].icon, QString());
  EXPECT_EQ(idle[0].value, core::L->speed(0));
  EXPECT_TRUE(idle[0].value.contains(u"0 kbps"_s)) << idle[0].value.toStdString();
  EXPECT_TRUE(idle[2].value.contains(u"0.0 KB"_s)) << idle[2].value.toStdString();
  // The session's data is what went both ways.
  EXPECT_EQ(pulseReadouts(0, 0, 400'000, 1'100'000)[2].value, core::L->bytes(1'500'000, false));
  EXPECT_EQ(readoutsA11yValue(idle), u"Down "_s + idle[0].value + u", Up "_s + idle[1].value +
                                         u", This session "_s + idle[2].value);
  // One readout alone gives label, space, value, with no comma.
  EXPECT_EQ(readoutsA11yValue({{{}, u"a"_s, u"1"_s}}), u"a 1"_s);
}

TEST_F(HomeLooks, ReadoutsStackOnlyAtAccessibilitySizes) {
  EXPECT_FALSE(readoutsStacked(design::TypeSize::xxxLarge));
  EXPECT_TRUE(readoutsStacked(design::TypeSize::accessibility1));
  // The plan card's top row also splits where its headline would not fit beside the facts.
  const HomePieces pieces;
  // 120 in 120 still fits, 121 does not; at an accessibility size the row splits even at 10 in
  // 120.
  EXPECT_FALSE(pieces.planTopStacked(design::TypeSize::large, 120, 120));
  EXPECT_TRUE(pieces.planTopStacked(design::TypeSize::large, 121, 120));
  EXPECT_TRUE(pieces.planTopStacked(design::TypeSize::accessibility2, 10, 120));
}

TEST_F(HomeLooks, ARenewingPlanShowsItsLeadFactsAndFairUseInTheLeadColumn) {
  core::Entitlement e = serving(true);
  // 25 of 100 GB used makes the 0.25 expected of the gauge.
  e.normal.usedBytes = 25 * kGB;
  show(e);
  const PlanFace face = planFace(model);
  EXPECT_EQ(face.kind, HomePlan::Kind::serving);
  EXPECT_EQ(face.lead, T(u"home.plan.unlimited"_s));
  EXPECT_EQ(face.segments.size(), 2);
  EXPECT_EQ(face.endLine, QString()) << "a renewing plan has no end date under its lead";
  EXPECT_EQ(face.daysValue, u"12"_s);
  EXPECT_EQ(face.daysLabel, u"days left"_s);
  EXPECT_EQ(face.devicesValue, u"2/5"_s);
  EXPECT_EQ(face.devicesLabel, u"devices"_s);
  ASSERT_TRUE(face.fair.has_value());
  EXPECT_FALSE(face.fair->warning);
  EXPECT_EQ(face.gauge, (PlanGauge{0.25, false}));
  EXPECT_FALSE(face.stealth.has_value()) << "stealth off and never used";
}

TEST_F(HomeLooks, AnEndingPlanCarriesItsEndDateAndTheGaugeKeepsADot) {
  // serving() leaves usedBytes alone, so the gauge's share is zero and is raised to 0.01.
  show(serving(false));
  const PlanFace face = planFace(model);
  ASSERT_EQ(face.segments.size(), 3);
  EXPECT_EQ(face.endLine, face.segments.last());
  EXPECT_EQ(face.gauge, (PlanGauge{0.01, false})) << "nothing used still shows 1% at the top";
}

TEST_F(HomeLooks, AThrottledPlanWarnsOnTheGaugeAndShowsTheStealthMeter) {
  core::Entitlement e = serving(true);
  // 120 of 100 GB is 1.2, which the gauge caps at 1. The stealth meter counts what is left
  // instead: 15 of 20 GB is 0.75.
  e.normal.usedBytes = 120 * kGB;
  e.normal.throttled = true;
  e.normal.throttleMbps = 5;
  e.stealth.allowanceBytes = 20 * kGB;
  e.stealth.remainingBytes = 15 * kGB;
  show(e);
  model.effectiveKindValue = u"stealth"_s;
  model.stealthSettingValue = true;
  const PlanFace face = planFace(model);
  ASSERT_TRUE(face.fair.has_value());
  EXPECT_TRUE(face.fair->warning);
  EXPECT_EQ(face.gauge, (PlanGauge{1, true}));
  ASSERT_TRUE(face.stealth.has_value());
  EXPECT_EQ(face.stealth->fraction, 0.75);
}

TEST_F(HomeLooks, APlanThatDoesNotServeHasOnlyItsSummary) {
  // No entitlement is set: the card alone makes the plan blocked, and the summary doubles as the
  // spoken text.
  model.planCardValue = PlanCard::onHold();
  const PlanFace face = planFace(model);
  EXPECT_EQ(face.kind, HomePlan::Kind::blocked);
  EXPECT_FALSE(face.blockedText.isEmpty());
  EXPECT_EQ(face.a11y, face.blockedText);
  EXPECT_TRUE(face.lead.isEmpty());
  EXPECT_FALSE(face.fair.has_value());
}

TEST_F(HomeLooks, TheViewFollowsItsModelAndTapsThroughThePlan) {
  HomePlanView view;
  view.setHomeModel(&model);
  EXPECT_EQ(view.kind(), u"loading"_s);
  view.tap();
  EXPECT_EQ(model.calls, QStringList{u"later"_s}) << "no entitlement: a forced refresh";

  show(serving(true));
  // 301 s is one second past the five minutes for which the plan passes as fresh.
  model.entitlementAtValue = model.nowValue.addSecs(-301);
  // The fake's values are assigned directly, so the view has to be told to read them again.
  view.refresh();
  EXPECT_TRUE(view.serving());
  EXPECT_FALSE(view.stale().isEmpty());
  EXPECT_TRUE(view.fairInLead());
  EXPECT_FALSE(view.fairWarns());
  EXPECT_FALSE(view.stealth().isValid());
  // Drops the earlier "later", so the list holds the second tap alone.
  model.calls.clear();
  view.tap();
  EXPECT_EQ(model.calls, QStringList{u"setPath"_s});
  EXPECT_EQ(model.pathValue.last(), model::Route::plan);
}

}  // namespace
}  // namespace ui::testing
