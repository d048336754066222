// The dashboard's usage section without a window: the picked day and stepping, the average,
// the axis, the bars and their tones, the day table, the day texts, and the per-device card
// with its bar widths.
#include "ui/plan/usage_chart.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "core/l10n.h"
#include "ui/plan/plan_dashboard.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using core::L;
using core::UsageReport;
using design::AppStyle;

// Decimal, as averageGB counts: 1'500'000'000 bytes are 1.5.
constexpr qint64 kGB = 1'000'000'000;

// Builds consecutive days from 1 January 2026, all with the same traffic: days(3) ends on
// 2026-01-03. Tests that need an uneven day change one entry afterwards.
UsageDays days(int count, qint64 normal = 0, qint64 stealth = 0) {
  UsageDays out;
  for (int i = 0; i < count; ++i)
    out << UsageReport::Day{.day = QDate(2026, 1, 1).addDays(i).toString(u"yyyy-MM-dd"_s),
                            .normalBytes = normal,
                            .stealthBytes = stealth};
  return out;
}

// The language is shared by the process and many expected texts are looked up through L, so it is
// set to English on both sides of each test.
class UsageChart : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }
};

TEST_F(UsageChart, ThePickedDayIsTheLastUnlessAShownDayIsPicked) {
  const UsageDays shown = days(3);
  EXPECT_EQ(pickedIndex(shown, std::nullopt), 2);
  EXPECT_EQ(pickedIndex(shown, u"2026-01-02"_s), 1);
  EXPECT_EQ(pickedIndex(shown, u"2025-12-31"_s), 2) << "stale: the last day";
  // An empty list gives 0, which is no valid index there, so a caller must check for days before
  // using it.
  EXPECT_EQ(pickedIndex({}, u"2026-01-02"_s), 0);

  // Stepping acts from the picked day, a stale one counting as the last.
  EXPECT_EQ(stepped(shown, u"2025-12-31"_s, -1), std::optional(u"2026-01-02"_s));
  EXPECT_EQ(stepped(shown, std::nullopt, +1), std::nullopt) << "past the end";
  EXPECT_EQ(stepped(shown, u"2026-01-01"_s, -1), std::nullopt) << "before the start";
  // The stepper's flags agree with stepped(): a direction is offered only where a step would find
  // a day. A single day offers neither.
  const StepperFace last = stepperFace(shown, std::nullopt);
  EXPECT_TRUE(last.previous);
  EXPECT_FALSE(last.next);
  const StepperFace one = stepperFace(days(1), std::nullopt);
  EXPECT_FALSE(one.previous);
  EXPECT_FALSE(one.next);
}

TEST_F(UsageChart, TheAverageCountsEveryShownDayInDecimalGigabytes) {
  UsageDays shown = days(2, 1'500'000'000);
  EXPECT_DOUBLE_EQ(averageGB(shown), 1.5);
  shown << days(1).first();  // a day without traffic still divides
  // Two days of 1.5 and one of nothing: 3.0 / 3 is 1.0, where skipping the empty day would leave
  // 1.5.
  EXPECT_DOUBLE_EQ(averageGB(shown), 1.0);
  EXPECT_DOUBLE_EQ(averageGB(days(1, kGB, kGB / 2)), 1.5) << "normal and stealth, one day";
  // No days gives 0 rather than a division by zero.
  EXPECT_DOUBLE_EQ(averageGB({}), 0);
}

TEST_F(UsageChart, TheAxisNamesTheFirstMiddleAndLastDays) {
  // Any non-empty list gives three entries, with the middle at index count / 2: 0 of one day, 1 of
  // two, 2 of five. Short lists therefore repeat a day, and the labels tested next have to drop
  // the repeats.
  EXPECT_EQ(axisDays(days(1)), QStringList(3, u"2026-01-01"_s));
  EXPECT_EQ(axisDays(days(2)), (QStringList{u"2026-01-01"_s, u"2026-01-02"_s, u"2026-01-02"_s}));
  EXPECT_EQ(axisDays(days(5)), (QStringList{u"2026-01-01"_s, u"2026-01-03"_s, u"2026-01-05"_s}));
  EXPECT_TRUE(axisDays({}).isEmpty());
}

// Each named day once, placed by the middle of its day: the first from there on, the middle
// one centred on it, the last up to it.
TEST_F(UsageChart, TheAxisLabelsStandUnderTheirDaysAndNameADayOnce) {
  using A = AxisLabel::Anchor;
  // Passed as today and later than each sample day, so no label turns into the word for today.
  const QDate past(2030, 1, 1);
  struct Case {
    int days;
    QList<double> at;
    QList<A> anchors;
  };
  // A label stands at (index + 0.5) / count. Fourteen days name indexes 0, 7 and 13, hence 7.5 /
  // 14 for the middle. With two days the middle and the last are the same day, and the one label
  // left is the centred one at 0.75.
  const Case cases[] = {
      {1, {0.5}, {A::leading}},
      {2, {0.25, 0.75}, {A::leading, A::centre}},
      {3, {1.0 / 6, 0.5, 5.0 / 6}, {A::leading, A::centre, A::trailing}},
      {14, {0.5 / 14, 7.5 / 14, 13.5 / 14}, {A::leading, A::centre, A::trailing}},
  };
  for (const Case& c : cases) {
    const ChartFace face = chartFace(days(c.days), std::nullopt, past);
    // Must stop the test on a mismatch, because the loop below indexes the expected lists by the
    // size of the axis.
    ASSERT_EQ(face.axis.size(), c.at.size()) << c.days;
    QStringList texts;
    for (qsizetype i = 0; i < face.axis.size(); ++i) {
      EXPECT_NEAR(face.axis[i].at, c.at[i], 1e-9) << c.days << " " << i;
      EXPECT_EQ(face.axis[i].anchor, c.anchors[i]) << c.days << " " << i;
      texts << face.axis[i].text;
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), face.axis.size()) << "no day named twice: " << c.days;
  }
}

// The average's label stands 2 above the rule unless a bar under it reaches higher: then 2
// above that bar, and never above the plot.
TEST_F(UsageChart, TheAverageLabelKeepsClearOfTheBarsUnderIt) {
  const QSizeF plot(400, 100);
  const QSizeF label(80, 14);
  // Four bands of 100 points, bars from 20 to 80 of each: the label spans the first only.
  const auto bars = [](QList<double> heights) {
    QList<ChartBar> out;
    for (qsizetype i = 0; i < heights.size(); ++i)
      out << ChartBar{.x = 0.25 * i + 0.05, .width = 0.15, .normal = heights[i]};
    return out;
  };
  // Heights and average are fractions of the plot, while top is measured in points down from its
  // upper edge.
  struct Case {
    const char* what;
    QList<double> heights;
    double average;
    double top;
  };
  // The label's top is the plot's 100, less the higher of the rule and the bar under it, less the
  // gap of 2 and the label's 14. That gives 34, 14 and 54. The last case would be 100 - 95 - 2 -
  // 14 = -11, so it is held at 0.
  const Case cases[] = {
      {"low bars under the label", {0.1, 0.9, 0.9, 0.2}, 0.5, 100 - 50 - 2 - 14},
      {"the first bar above the rule", {0.7, 0.1, 0.1, 0.1}, 0.25, 100 - 70 - 2 - 14},
      {"a tall bar out of its reach", {0.1, 0.1, 0.1, 0.95}, 0.3, 100 - 30 - 2 - 14},
      {"no room left above the bar", {0.95, 0.1, 0.1, 0.1}, 0.3, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(averageLabelTop(bars(c.heights), c.average, label, plot), c.top) << c.what;
}

TEST_F(UsageChart, BarsStackOverARangeThatIsNeverZero) {
  // All days without traffic: flat bars and the rule at the bottom, still a range.
  const ChartFace flat = chartFace(days(3), std::nullopt, QDate(2026, 1, 3));
  ASSERT_EQ(flat.bars.size(), 3);
  for (const ChartBar& b : flat.bars) {
    EXPECT_DOUBLE_EQ(b.normal, 0);
    EXPECT_DOUBLE_EQ(b.stealth, 0);
  }
  EXPECT_DOUBLE_EQ(flat.average, 0);
  // Bar heights are divided by this value, so it has to stay above zero even when no day has
  // traffic.
  EXPECT_GT(chartTopGB(days(3)), 0);
  EXPECT_EQ(flat.averageText,
            L(u"plan.chart.average"_s, {{u"value"_s, L(u"unit.gb"_s, {{u"value"_s, u"0.0"_s}})}}));
  EXPECT_EQ(flat.axis.last().text, L(u"plan.chart.today"_s));
  EXPECT_TRUE(flat.axis.last().today);
  EXPECT_FALSE(flat.legend);

  // The first day carries 2 GB normal and 1 GB stealth, the second 2 GB normal only, so the first
  // is the tallest.
  UsageDays shown = days(2, 2 * kGB);
  shown[0].stealthBytes = kGB;
  const ChartFace face = chartFace(shown, u"2026-01-01"_s, QDate(2030, 1, 1));
  // Taken from the function itself, so the test checks the proportions without fixing how the top
  // is rounded.
  const double top = chartTopGB(shown);
  EXPECT_DOUBLE_EQ(face.bars[0].normal, 2 / top);
  EXPECT_DOUBLE_EQ(face.bars[0].stealth, 1 / top);
  EXPECT_LE(face.bars[0].normal + face.bars[0].stealth, 1.0) << "the tallest day fits";
  EXPECT_TRUE(face.bars[0].picked);
  EXPECT_FALSE(face.bars[1].picked);
  // Two days give bands of 0.5. A bar takes 0.6 of its band and leaves 0.2 on either side, so the
  // second starts at 0.5 + 0.1 and is 0.3 wide.
  EXPECT_DOUBLE_EQ(face.bars[1].x, 0.5 + 0.1);
  EXPECT_DOUBLE_EQ(face.bars[1].width, 0.3) << "0.6 of its band";
  EXPECT_TRUE(face.legend);
}

TEST_F(UsageChart, StealthOnlyBeforeTheShownDaysGivesNoLegendButStillZeroSegments) {
  // Sixteen days are two more than are shown. The stealth traffic lies on the oldest, which
  // shownDays drops, so the legend must follow the shown days and not the whole report.
  UsageDays all = days(16);
  all[0].stealthBytes = kGB;
  UsageReport report;
  report.days = all;
  const UsageDays shown = shownDays(report);
  EXPECT_FALSE(hasStealth(shown));
  const ChartFace face = chartFace(shown, std::nullopt, QDate(2030, 1, 1));
  EXPECT_FALSE(face.legend);
  ASSERT_EQ(face.bars.size(), 14);
  EXPECT_DOUBLE_EQ(face.bars[0].stealth, 0);
  EXPECT_FALSE(face.bars[0].stealthA11y.isEmpty()) << "labelled all the same";
}

TEST_F(UsageChart, TonesByLook) {
  // For days not picked, signal tells normal from stealth by colour name, while pulse keeps one
  // name and lowers the number from 0.45 to 0.22.
  const struct {
    AppStyle look;
    bool picked;
    bool stealth;
    Tone tone;
  } cases[] = {
      {AppStyle::pulse, true, false, {u"accent"_s}},
      {AppStyle::signal, true, true, {u"accentLine"_s}},
      {AppStyle::signal, false, false, {u"borderStrong"_s}},
      {AppStyle::signal, false, true, {u"border"_s}},
      {AppStyle::pulse, false, false, {u"textTertiary"_s, 0.45}},
      {AppStyle::pulse, false, true, {u"textTertiary"_s, 0.22}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(barTone(c.look, c.picked, c.stealth), c.tone) << c.picked << c.stealth;

  EXPECT_EQ(deviceTone(AppStyle::pulse, 1), (Tone{u"textTertiary"_s, 0.55}));
  EXPECT_EQ(deviceTone(AppStyle::signal, 3), Tone{u"textSecondary"_s});
  // Device colours repeat after four, in both looks.
  for (const AppStyle look : {AppStyle::pulse, AppStyle::signal})
    EXPECT_EQ(deviceTone(look, 4), deviceTone(look, 0)) << "the fifth device takes colour 0";
}

TEST_F(UsageChart, DayTextsForTodayOtherDaysAndUnreadableOnes) {
  // Today is handed in, so the texts do not depend on the machine's clock.
  const QDate today(2026, 1, 20);
  EXPECT_EQ(dayLabel(u"2026-01-20"_s, today), L(u"plan.chart.today"_s));
  EXPECT_EQ(dayLabel(u"2026-01-19"_s, today), L->date(usageDate(u"2026-01-19"_s), false));
  EXPECT_EQ(dayLabel(u"20.01.2026"_s, today), L(u"common.none"_s)) << "never today";

  // Skipping six of twenty days leaves 7 to 20 January, which the table lists in reverse.
  const QList<DayRow> table = dayTable(days(20).mid(6), QDate(2026, 1, 20));
  ASSERT_EQ(table.size(), 14);
  EXPECT_EQ(table.first().day, u"2026-01-20"_s) << "newest first";
  EXPECT_EQ(table.first().date, L(u"plan.chart.today"_s));
  EXPECT_EQ(table.last().day, u"2026-01-07"_s);
}

TEST_F(UsageChart, TwoDaysOfOneAndAHalfGigabytesAndOneDevice) {
  UsageReport report;
  report.days = {{.day = u"2026-01-19"_s, .normalBytes = 1'500'000'000},
                 {.day = u"2026-01-20"_s, .normalBytes = 1'500'000'000}};
  report.devices = {{.deviceId = u"d1"_s, .normalBytes = 3'000'000'000}};
  // Starting from an empty state there is no earlier pick to keep, so the last day is picked. Two
  // days of 1.5 GB average 1.5.
  const UsageState state = afterLoad({}, report);
  EXPECT_EQ(state.picked, std::optional(u"2026-01-20"_s));
  const ChartFace face = chartFace(shownDays(state.report), state.picked, QDate(2026, 1, 20));
  EXPECT_EQ(face.averageText,
            L(u"plan.chart.average"_s, {{u"value"_s, L(u"unit.gb"_s, {{u"value"_s, u"1.5"_s}})}}));
  EXPECT_FALSE(face.legend);
  EXPECT_TRUE(face.bars.last().picked);
  const DeviceCardFace card = deviceCardFace(report, std::nullopt);
  ASSERT_EQ(card.rows.size(), 1);
  // A device sent without a name shows its id, wrapped in the left-to-right isolate marks U+2066
  // and U+2069 so that surrounding right-to-left text cannot reorder it.
  EXPECT_EQ(card.rows[0].name, u"\u2066d1\u2069"_s);
  EXPECT_FALSE(card.rows[0].thisDevice);
}

TEST_F(UsageChart, TheDeviceCardTotalsNamesAndTag) {
  UsageReport report;
  // The four figures differ, so a readout taking the wrong one would show. The card's total is
  // normal plus stealth, 6 + 4 = 10 GB; up and down have readouts of their own.
  report.totals = {.upBytes = 7, .downBytes = 9, .normalBytes = 6 * kGB, .stealthBytes = 4 * kGB};
  report.devices = {{.deviceId = u"mac"_s, .name = u"<b>Mac</b>"_s},
                    {.deviceId = u"d2"_s, .name = u""_s}};
  const DeviceCardFace card = deviceCardFace(report, u"mac"_s);
  EXPECT_EQ(card.total, L(u"plan.byDevice.total"_s, {{u"total"_s, L->bytes(10 * kGB, false)}}));
  ASSERT_EQ(card.readouts.size(), 4);
  EXPECT_EQ(card.readouts[0], (UsageReadout{L(u"home.mode.normal"_s), L->bytes(6 * kGB, false)}));
  EXPECT_EQ(card.readouts[1], (UsageReadout{L(u"home.mode.stealth"_s), L->bytes(4 * kGB, false)}));
  EXPECT_EQ(card.readouts[3], (UsageReadout{L(u"usage.up"_s), L->bytes(7, false)}));
  EXPECT_EQ(card.rows[0].name, u"<b>Mac</b>"_s) << "as sent; the view shows it plainly";
  EXPECT_TRUE(card.rows[0].thisDevice);
  // Only a missing name falls back to the id; an empty one is kept as it came.
  EXPECT_EQ(card.rows[1].name, QString()) << "an empty name is still a name";
  EXPECT_FALSE(card.rows[1].thisDevice);

  const DeviceCardFace none = deviceCardFace(UsageReport{}, u"mac"_s);
  EXPECT_TRUE(none.rows.isEmpty());
  EXPECT_EQ(none.readouts.size(), 4) << "header, divider and readouts only";
}

TEST_F(UsageChart, TheDeviceBarDividesByTheDevicesOwnSum) {
  // Chosen so that two bars and the gap of 2 between them come out even: (302 - 2) / 2 = 150.
  const double w = 302;
  // Totals of 10 GB elsewhere do not matter: two devices of 2 GB share the bar.
  EXPECT_EQ(deviceBarWidths({2 * kGB, 2 * kGB}, w), (QList<double>{150, 150}));
  // With a sum of zero there are no shares to divide by, so each device gets the least width of 2.
  EXPECT_EQ(deviceBarWidths({0, 0, 0}, w), (QList<double>{2, 2, 2})) << "all zero";
  // One byte beside a gigabyte would be far below a point wide, so it is raised to that same least
  // width.
  const QList<double> tiny = deviceBarWidths({kGB, 1}, w);
  EXPECT_DOUBLE_EQ(tiny[1], 2) << "a tiny share still shows";
  EXPECT_TRUE(deviceBarWidths({}, w).isEmpty());
}

}  // namespace
}  // namespace ui
