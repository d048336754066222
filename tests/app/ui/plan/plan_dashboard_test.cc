// The plan and usage dashboard's decisions without a window: the day parser, the shown days
// and the picked one, the usage view state across loads, the load's requests in order, a
// screen that goes mid-load, and what the page says for each kind of entitlement.
#include "ui/plan/plan_dashboard.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using core::L;
using core::UsageReport;
using model::testing::ModelBench;
using model::testing::okAnswer;
using model::testing::refused;
using model::testing::spinFor;
using model::testing::spinUntil;

// The bench's answer matches this path as a prefix but the entitlement path exactly, while the
// tests compare recorded paths whole. A usage request with something appended would therefore
// still be answered, then fail the comparison.
const QString kUsagePath = u"/v1/me/usage"_s;
const QString kEntitlementPath = u"/v1/me/entitlement"_s;

// Only the day text and the normal bytes are set; the other fields of the day keep their defaults.
UsageReport::Day day(const QString& text, qint64 normal = 0) {
  return {.day = text, .normalBytes = normal};
}

// `count` days from 1 January 2026 on.
UsageReport report(int count) {
  UsageReport r;
  // Days come out in ascending order, so the last entry is also the latest: a count of 20 ends at
  // 2026-01-20. A count of 0 gives an empty report, and a count above 31 runs on into February.
  for (int i = 0; i < count; ++i)
    r.days << day(QDate(2026, 1, 1).addDays(i).toString(u"yyyy-MM-dd"_s));
  return r;
}

// The outcome of a usage load that failed, held as the error side of the expected, so `afterLoad`
// can be tested without any request.
model::PlanModel::UsageOutcome failure() {
  return std::unexpected(api::APIError{.code = u"NETWORK"_s});
}

QStringList dayTexts(const QList<UsageReport::Day>& days) {
  QStringList out;
  for (const auto& d : days) out << d.day;
  return out;
}

TEST(UsageDate, LocalMidnightOfARealDayOnly) {
  EXPECT_EQ(usageDate(u"2026-01-31"_s),
            std::optional(QDateTime(QDate(2026, 1, 31), QTime(0, 0), Qt::LocalTime)));
  // In turn: day first, empty text, a day that February lacks, and a month without its leading
  // zero. Each must give no date rather than a corrected one.
  for (const QString& text : {u"31.01.2026"_s, QString(), u"2026-02-30"_s, u"2026-1-31"_s})
    EXPECT_EQ(usageDate(text), std::nullopt) << text.toStdString();
}

TEST(ShownDays, TheLastFourteenInTheReportsOrder) {
  EXPECT_TRUE(shownDays(std::nullopt).isEmpty());
  EXPECT_EQ(shownDays(report(3)).size(), 3);
  // Of 20 days the first six drop out, leaving 7 to 20 January, still oldest first.
  const QStringList shown = dayTexts(shownDays(report(20)));
  ASSERT_EQ(shown.size(), 14);
  EXPECT_EQ(shown.first(), u"2026-01-07"_s);
  EXPECT_EQ(shown.last(), u"2026-01-20"_s);
}

TEST(UsageStateAfterLoad, AFailureCountsOnlyWhileNoReportIsHeld) {
  UsageState state;
  state = afterLoad(state, failure());
  // The whole state is compared, so the failure must also leave the report and the picked day
  // empty.
  EXPECT_EQ(state, (UsageState{.loaded = true, .failed = true}));

  state = afterLoad(state, report(2));
  EXPECT_EQ(state.report, report(2));
  EXPECT_FALSE(state.failed);
  EXPECT_EQ(state.picked, std::optional(u"2026-01-02"_s)) << "absent: the last day";

  // The same failure as at the start now meets a held report, so it must neither replace the
  // report nor set `failed`.
  state = afterLoad(state, failure());
  EXPECT_EQ(state.report, report(2)) << "the report stays";
  EXPECT_FALSE(state.failed);
  EXPECT_TRUE(state.loaded);
}

// The picked day is checked against the shown days, not the whole report. With 20 days, 1 January
// is still in the report but outside the last 14, so the pick moves to 20 January.
TEST(UsageStateAfterLoad, ThePickedDayStaysWhileShownElseMovesToTheLastOrNone) {
  const struct {
    const char* name;
    std::optional<QString> picked;
    model::PlanModel::UsageOutcome outcome;
    std::optional<QString> after;
  } cases[] = {
      {"still shown", u"2026-01-01"_s, report(3), u"2026-01-01"_s},
      {"no longer among the last 14", u"2026-01-01"_s, report(20), u"2026-01-20"_s},
      {"never in the report", u"2025-12-31"_s, report(3), u"2026-01-03"_s},
      {"empty report", u"2026-01-01"_s, UsageReport{}, std::nullopt},
      {"failure without a report", u"2026-01-01"_s, failure(), std::nullopt},
  };
  for (const auto& c : cases) {
    // The starting state holds a pick but no report, so in the failure case there are no days to
    // pick from and the pick is cleared.
    const UsageState state = afterLoad(UsageState{.picked = c.picked}, c.outcome);
    EXPECT_EQ(state.picked, c.after) << c.name;
  }
  // A failure re-checks the day against the report still held.
  const UsageState held{.report = report(3), .loaded = true, .picked = u"2026-01-02"_s};
  EXPECT_EQ(afterLoad(held, failure()).picked, std::optional(u"2026-01-02"_s));
}

// Runs the screen's real load against the bench's fake service. The tests steer it through
// `entitlement` and `usage`, the answers to give, and `onUsage`, a hook that runs while the usage
// request is being answered.
class PlanDashboardLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    // The lambda captures the fixture and reads its answers at the time of each call, so a test
    // can change `entitlement` or `usage` between two loads without installing a new answer.
    bench.service.answer = [this](const Call& call) -> shared::Result {
      if (call.path == kEntitlementPath) return entitlement;
      if (call.path.startsWith(kUsagePath)) {
        // Runs before the answer is returned, so a test can act, for instance destroy the screen,
        // while the request is still open.
        if (onUsage) onUsage();
        return usage;
      }
      return api::fake::noAnswer();
    };
    model = bench.make();
    model->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    screen = std::make_unique<PlanDashboardScreen>();
    screen->setModel(model.get());
  }

  [[nodiscard]] QStringList paths() const {
    QStringList out;
    for (const Call& c : bench.service.calls) out << c.path;
    return out;
  }

  // One load, run to its end.
  void loadOnce() {
    // Compared with the count before the load, because earlier loads in the same test may already
    // have asked for usage.
    const qsizetype before = bench.service.count(kUsagePath);
    screen->load();
    ASSERT_TRUE(spinUntil([&] { return bench.service.count(kUsagePath) > before; }));
    // The count shows that the request was made, not that the screen has handled the answer; the
    // extra event loop time lets the answer arrive. A failed ASSERT leaves only this helper, which
    // is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    spinFor(std::chrono::milliseconds(20));
  }

  // Members are destroyed in reverse order, so the screen goes before the model it was given, and
  // the model before the bench it was made from.
  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
  std::unique_ptr<PlanDashboardScreen> screen;
  shared::Result entitlement = okAnswer(model::testing::servingEntitlement());
  shared::Result usage = okAnswer(report(2));
  std::function<void()> onUsage;
};

TEST_F(PlanDashboardLoad, RefreshesTheEntitlementFirstThenAsksForUsageWithoutAQuery) {
  ASSERT_NO_FATAL_FAILURE(loadOnce());
  // The order matters here, not just the set of requests: the model starts without an entitlement,
  // so that is fetched before usage is asked for.
  EXPECT_EQ(paths(), (QStringList{kEntitlementPath, kUsagePath}));
  EXPECT_EQ(bench.service.calls.last().method, "GET");
  EXPECT_TRUE(model->entitlement().has_value());
  EXPECT_EQ(screen->report(), std::optional(report(2)));
  EXPECT_TRUE(screen->loaded());
  EXPECT_EQ(screen->picked(), std::optional(u"2026-01-02"_s));
}

TEST_F(PlanDashboardLoad, AFreshEntitlementIsNotFetchedAgainAndAFailedOneHoldsNothingUp) {
  model->setEntitlement(model::testing::servingEntitlement());
  // Both the entitlement and its time are set, since freshness is judged by age against the
  // bench's clock.
  model->setEntitlementAt(bench.now.addSecs(-3));
  ASSERT_NO_FATAL_FAILURE(loadOnce());
  EXPECT_EQ(paths(), QStringList{kUsagePath}) << "not forced: 3 s old is fresh";

  bench.service.calls.clear();
  // The entitlement is now 63 s old and counts as stale, so the load asks for it again. The
  // refusal must not keep the usage request from following.
  bench.now = bench.now.addSecs(60);
  entitlement = refused(500, "INTERNAL");
  ASSERT_NO_FATAL_FAILURE(loadOnce());
  EXPECT_EQ(paths(), (QStringList{kEntitlementPath, kUsagePath}));
  EXPECT_TRUE(screen->loaded());
}

TEST_F(PlanDashboardLoad, FailedThenShownThenKeptAcrossAFailure) {
  usage = refused(500, "INTERNAL");
  ASSERT_NO_FATAL_FAILURE(loadOnce());
  EXPECT_TRUE(screen->loaded());
  EXPECT_TRUE(screen->failed());
  EXPECT_FALSE(screen->report().has_value());

  usage = okAnswer(report(20));
  ASSERT_NO_FATAL_FAILURE(loadOnce());
  EXPECT_FALSE(screen->failed());
  EXPECT_EQ(screen->days().size(), 14);

  // No answer at all is treated like a refusal: with a report held, the screen keeps showing it
  // and does not count as failed.
  usage = api::fake::noAnswer();
  ASSERT_NO_FATAL_FAILURE(loadOnce());
  EXPECT_FALSE(screen->failed());
  EXPECT_EQ(screen->report(), std::optional(report(20)));
}

TEST_F(PlanDashboardLoad, AScreenThatGoesMidLoadIsLeftAlone) {
  // The screen goes while its usage request is on the way.
  onUsage = [this] { screen.reset(); };
  // `loadOnce` is not used, because the end to wait for is the screen's own destruction from
  // inside the answer.
  screen->load();
  ASSERT_TRUE(spinUntil([&] { return !screen; }));
  // Time for the late answer to come back after the screen is gone; the load's continuation must
  // not touch it.
  spinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(bench.service.count(kUsagePath), 1);

  // And while the entitlement is refreshed, once it is stale again: the usage is then
  // never asked for.
  bench.now = bench.now.addSecs(60);
  screen = std::make_unique<PlanDashboardScreen>();
  screen->setModel(model.get());
  // Cleared so that the counts below belong to the second screen alone.
  bench.service.calls.clear();
  screen->load();
  ASSERT_TRUE(spinUntil([&] { return bench.service.count(kEntitlementPath) == 1; }));
  // Destroyed as soon as the request is seen, with no event loop turn in between. If the load
  // carried on without its screen, a usage request would appear during the spin below.
  screen.reset();
  spinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(bench.service.count(kUsagePath), 0);
}

TEST_F(PlanDashboardLoad, TheFaceFollowsTheModelAndTheDevicesTileOpensTheDeviceList) {
  EXPECT_FALSE(screen->hasPlan());
  core::Entitlement e = model::testing::servingEntitlement();
  e.plan = core::Plan{.id = u"p"_s, .name = {.en = u"Pro"_s}};
  e.deviceLimit = 3;
  // No load is run: the entitlement is put straight into the model, and the screen's plan, name
  // and marks must follow it.
  model->setEntitlement(e);
  EXPECT_TRUE(screen->hasPlan());
  EXPECT_EQ(screen->planName(), u"Pro"_s);
  EXPECT_EQ(screen->slotMarks().size(), 3);

  model->setPath({model::Route::settings});
  screen->openDevices();
  // The device list is added on top of the settings route rather than replacing it, so settings is
  // still beneath it.
  EXPECT_EQ(model->path(), (QList<model::Route>{model::Route::settings, model::Route::devices}));
}

// Tests `dashboardFace` directly, with a fixed time and language, so no model, service or event
// loop takes part.
class DashboardFaces : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }

  // The baseline each test bends: a renewing plan whose cycle ends with its period, so there is no
  // reset line, and two of five device slots used.
  static core::Entitlement withPlan(const QString& status = u"active"_s) {
    core::Entitlement e = model::testing::servingEntitlement();
    e.status = status;
    e.plan = core::Plan{.id = u"p"_s, .name = {.en = u"Pro"_s, .fa = u"حرفه‌ای"_s}};
    e.periodEnd = QDateTime(QDate(2026, 12, 31), QTime(12, 0), Qt::UTC);
    e.cycleEnd = e.periodEnd;
    e.autoRenew = true;
    e.deviceLimit = 5;
    e.devicesUsed = 2;
    return e;
  }

  // The second and third arguments stay fixed, so the tests vary only the entitlement and the
  // language.
  static DashboardFace faceOf(const std::optional<core::Entitlement>& e,
                              const QString& lang = u"en"_s) {
    return dashboardFace(e, u"normal"_s, false, kNow, lang);
  }

  // Noon UTC, like the period end in `withPlan`, so exactly 30 days lie between the two.
  static inline const QDateTime kNow = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
};

TEST_F(DashboardFaces, WithoutAPlanTheCardHasAPillOnlyForAStatusOtherThanNone) {
  const DashboardFace none = faceOf(std::nullopt);
  EXPECT_FALSE(none.onHold);
  EXPECT_FALSE(none.plan.has_value());
  EXPECT_FALSE(none.noPlanStatus.has_value()) << "no entitlement: no pill";

  // Has no plan, which the loop confirms for each status, so only the status text decides the
  // pill. The text "none" gives no pill, just as a missing entitlement does.
  core::Entitlement planless = model::testing::servingEntitlement();
  const struct {
    const char* status;
    std::optional<QString> pill;
    bool onHold;
  } cases[] = {
      {"expired", u"expired"_s, false},
      {"none", std::nullopt, false},
      {"on_hold", u"on_hold"_s, true},
  };
  for (const auto& c : cases) {
    planless.status = QString::fromLatin1(c.status);
    const DashboardFace face = faceOf(planless);
    EXPECT_FALSE(face.plan.has_value()) << c.status;
    EXPECT_EQ(face.noPlanStatus, c.pill) << c.status;
    EXPECT_EQ(face.onHold, c.onHold) << c.status;
  }
}

TEST_F(DashboardFaces, OnHoldWithAPlanShowsTheBannerAndThePillOfThatStatus) {
  const DashboardFace face = faceOf(withPlan(u"on_hold"_s));
  EXPECT_TRUE(face.onHold);
  ASSERT_TRUE(face.plan.has_value());
  EXPECT_EQ(face.plan->status, u"on_hold"_s);
  // With a plan the status sits on the plan itself, so the pill of the planless card stays empty.
  EXPECT_FALSE(face.noPlanStatus.has_value());
}

TEST_F(DashboardFaces, NotServingDropsThePlanLineAndMetersButKeepsDatesAndTiles) {
  core::Entitlement e = withPlan();
  // A fair-use limit gives the serving face a meter; without one, its absence in the idle face
  // would prove nothing.
  e.normal.fairUseBytes = 100;
  e.normal.usedBytes = 50;
  const DashboardFace serving = faceOf(e);
  ASSERT_TRUE(serving.plan.has_value());
  EXPECT_TRUE(serving.plan->serving);
  EXPECT_FALSE(serving.plan->line.lead.isEmpty());
  EXPECT_TRUE(serving.plan->fair.has_value());

  e.serving = false;
  const DashboardFace idle = faceOf(e);
  ASSERT_TRUE(idle.plan.has_value());
  EXPECT_FALSE(idle.plan->serving);
  EXPECT_TRUE(idle.plan->line.lead.isEmpty());
  EXPECT_FALSE(idle.plan->fair.has_value());
  EXPECT_FALSE(idle.plan->stealth.has_value());
  EXPECT_EQ(idle.plan->period, serving.plan->period);
  EXPECT_FALSE(idle.tiles.days.isEmpty());
  EXPECT_EQ(idle.tiles.marks.size(), 5);
}

TEST_F(DashboardFaces, ThePeriodLineAndCaptionFollowRenewal) {
  core::Entitlement e = withPlan();
  const QString withYear = L->date(e.periodEnd, true);
  const QString withoutYear = L->date(e.periodEnd, false);
  // Guards the checks below: if both forms read the same, they could not tell which one the period
  // line and the caption use.
  EXPECT_NE(withYear, withoutYear);

  DashboardFace face = faceOf(e);
  EXPECT_EQ(face.plan->period, L(u"plan.renewsOn"_s, {{u"date"_s, withYear}}));
  EXPECT_EQ(face.tiles.daysCaption, L(u"plan.tile.daysCaption"_s, {{u"date"_s, withoutYear}}));
  EXPECT_EQ(face.tiles.days, L->plural(u"unit.days"_s, 30));

  e.autoRenew = false;
  face = faceOf(e);
  EXPECT_EQ(face.plan->period, L(u"plan.expiresOn"_s, {{u"date"_s, withYear}}));
  EXPECT_EQ(face.tiles.daysCaption, L(u"plan.tile.daysCaptionEnds"_s, {{u"date"_s, withoutYear}}));
}

TEST_F(DashboardFaces, WithoutAPeriodEndTheDatesReadNoneAndNoDaysAreLeft) {
  core::Entitlement e = withPlan();
  // Auto-renewal is still on, so the renewal wording stays and only its date is replaced.
  e.periodEnd.reset();
  const QString none = L(u"common.none"_s);
  const DashboardFace face = faceOf(e);
  EXPECT_EQ(face.plan->period, L(u"plan.renewsOn"_s, {{u"date"_s, none}}));
  EXPECT_EQ(face.tiles.daysCaption, L(u"plan.tile.daysCaption"_s, {{u"date"_s, none}}));
  EXPECT_EQ(face.tiles.days, L->plural(u"unit.days"_s, 0));
}

TEST_F(DashboardFaces, AResetLineOnlyWhenTheCycleEndsBeforeThePeriod) {
  core::Entitlement e = withPlan();
  EXPECT_FALSE(faceOf(e).plan->resets.has_value()) << "the cycle ends with the period";
  e.cycleEnd.reset();
  EXPECT_FALSE(faceOf(e).plan->resets.has_value()) << "no cycle end";
  // 15 December falls before the period end of 31 December, so the reset gets its own line.
  e.cycleEnd = QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC);
  EXPECT_EQ(faceOf(e).plan->resets,
            std::optional(L(u"plan.resetsOn"_s, {{u"date"_s, L->date(e.cycleEnd, true)}})));
}

TEST_F(DashboardFaces, TheDevicesTileMarksAndCounts) {
  // Marks stop at 10, but the free count uses the real limit: 12 slots with 3 used give 10 marks,
  // 3 filled and 9 free. With 6 devices on 4 slots the free count stops at 0, while the text still
  // reports 6 used.
  const struct {
    qint64 limit;
    qint64 used;
    int marks;
    int filled;
    qint64 free;
  } cases[] = {
      {12, 3, 10, 3, 9},
      {4, 6, 4, 4, 0},  // more devices than slots: all filled, none free
      {0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    core::Entitlement e = withPlan();
    e.deviceLimit = c.limit;
    e.devicesUsed = c.used;
    const TilesFace tiles = faceOf(e).tiles;
    // Fatal, because the loop below indexes the marks up to this count.
    ASSERT_EQ(tiles.marks.size(), c.marks) << c.limit;
    for (int i = 0; i < c.marks; ++i) EXPECT_EQ(tiles.marks[i], i < c.filled) << i;
    const core::L10nArgs args{{u"used"_s, QString::number(c.used)},
                              {u"limit"_s, QString::number(c.limit)},
                              {u"free"_s, QString::number(c.free)}};
    EXPECT_EQ(tiles.devices, L(u"plan.tile.devicesValue"_s, args));
    EXPECT_EQ(tiles.devicesFree, L->plural(u"plan.tile.devicesFree"_s, c.free));
    // The plural form follows the limit here, whereas the free line above follows the free count.
    EXPECT_EQ(tiles.devicesA11y, L->plural(u"plan.tile.devicesA11y"_s, c.limit, args));
  }
}

TEST_F(DashboardFaces, ThePersianNameOnlyInPersian) {
  core::Entitlement e = withPlan();
  EXPECT_EQ(faceOf(e, u"fa"_s).plan->name, u"حرفه‌ای"_s);
  EXPECT_EQ(faceOf(e, u"ar"_s).plan->name, u"Pro"_s);
  // Without a Persian name, Persian falls back to the English one instead of showing nothing.
  e.plan->name.fa.reset();
  EXPECT_EQ(faceOf(e, u"fa"_s).plan->name, u"Pro"_s);
}

}  // namespace
}  // namespace ui
