// The plan card: the entitlement's status and period as the card shows them, the
// account's plan, and the card following the clock across a day of its count.
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "model/app_model.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using testing::ModelBench;

// Both the entitlements and the clock handed to the card count from this moment. It is in UTC,
// where a calendar day has 24 hours, so addDays(30) and an end 30 * 24h later are the same time.
const QDateTime kNow(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// An entitlement fetched at kNow, whose period ends `left` after it.
core::Entitlement entitlement(const char* status, std::chrono::milliseconds left,
                              bool autoRenew = false) {
  // serverTime and fetchedAt are equal, so the days left come out the same whichever of them the
  // count starts from. The 2 devices of 5 return as the middle arguments of the expected active
  // cards.
  core::Entitlement e;
  e.status = QString::fromUtf8(status);
  e.serverTime = kNow;
  e.fetchedAt = kNow;
  e.periodEnd = kNow.addMSecs(left.count());
  e.autoRenew = autoRenew;
  e.devicesUsed = 2;
  e.deviceLimit = 5;
  return e;
}

core::Plan plan(const char* id, const char* status) {
  core::Plan p;
  p.id = QString::fromUtf8(id);
  p.status = QString::fromUtf8(status);
  return p;
}

TEST(PlanCard, EachEntitlementReadsAsItsCard) {
  using namespace std::chrono_literals;
  constexpr auto day = 24h;
  const QDateTime end = kNow.addDays(30);
  // Days left round up: 12 hours give 1, exactly 30 days give 30, and an end already 1 ms past
  // gives 0, not a negative count. A renewing plan carries no end date. The failed flag matters
  // only while there is no entitlement, which is why "no plan" still reads as none with the flag
  // set.
  const struct {
    const char* name;
    std::optional<core::Entitlement> entitlement;
    bool failed;
    PlanCard card;
  } cases[] = {
      {"nothing yet", std::nullopt, false, PlanCard::loading()},
      {"nothing after a failed fetch", std::nullopt, true, PlanCard::failed()},
      {"no plan", entitlement("none", 30 * day), true, PlanCard::none()},
      {"on hold", entitlement("on_hold", 30 * day), false, PlanCard::onHold()},
      {"expired", entitlement("expired", 30 * day), false, PlanCard::ended()},
      {"revoked", entitlement("revoked", 30 * day), false, PlanCard::ended()},
      {"active, ends", entitlement("active", 30 * day), false, PlanCard::active(30, 2, 5, end)},
      {"active, renews", entitlement("active", 30 * day, true), false,
       PlanCard::active(30, 2, 5, std::nullopt)},
      {"half a day left", entitlement("active", 12h), false,
       PlanCard::active(1, 2, 5, kNow.addSecs(12 * 3600))},
      {"ended a moment ago", entitlement("active", -1ms), false,
       PlanCard::active(0, 2, 5, kNow.addMSecs(-1))},
      {"unknown status", entitlement("trial", 30 * day), false, PlanCard::active(30, 2, 5, end)},
      {"status words are exact", entitlement("Expired", 30 * day), false,
       PlanCard::active(30, 2, 5, end)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppModel::planCard(c.entitlement, c.failed, kNow), c.card) << c.name;
  }
}

TEST(PlanCard, ThePlanIsTheEntitlementsElseTheStoredListsActiveOne) {
  ModelBench bench;
  const auto m = bench.make();
  EXPECT_FALSE(m->plan());
  // The ended plan comes first and two active ones follow, so the answer must skip by status and
  // then take the first match.
  m->setPlans(core::PlanList{{plan("old", "ended"), plan("pro", "active"), plan("max", "active")}});
  EXPECT_EQ(m->plan(), plan("pro", "active"));
  core::Entitlement e = entitlement("active", std::chrono::hours(1));
  m->setEntitlement(e);
  EXPECT_EQ(m->plan(), plan("pro", "active"));  // the entitlement names none
  // This plan is not in the stored list, so the entitlement's own plan needs no match there.
  e.plan = plan("basic", "active");
  m->setEntitlement(e);
  EXPECT_EQ(m->plan(), plan("basic", "active"));
}

TEST(PlanCard, TheCardTellsItsWatchersOfItsInputsAndOfEachDayItsCountDrops) {
  using namespace std::chrono_literals;
  ModelBench bench;
  bench.now = kNow;
  const auto m = bench.make();
  int changes = 0;
  QObject::connect(m.get(), &AppModel::planCardChanged, [&] { ++changes; });
  m->setEntitlementFailed(true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m->planCard(), PlanCard::failed());

  // Two days and 40 ms left: the count drops from 3 to 2 in 40 ms.
  m->setEntitlement(entitlement("active", 48h + 40ms));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(m->planCard().days(), 3);
  // The bench's clock moves only by hand. Left at kNow, the model would still count 3 days when it
  // looks again; 40 ms on, exactly 48 hours remain, which round to 2.
  bench.now = kNow.addMSecs(40);
  ASSERT_TRUE(testing::spinUntil([&] { return changes == 3; }));
  EXPECT_EQ(m->planCard().days(), 2);

  // The card of a plan that no longer serves does not move with the clock.
  m->setEntitlement(entitlement("on_hold", 48h + 40ms));
  EXPECT_EQ(changes, 4);
  bench.now = kNow.addMSecs(80);
  // The wait is real time and longer than the 40 ms used above, so a timer left over from the
  // active plan would have shown itself as a fifth change.
  testing::spinFor(100ms);
  EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace model
