/*
 * Computes the usage section's geometry and texts as plain functions of the days, the picked day
 * and today's date, with no state of their own. Days are expected oldest first, as shownDays()
 * yields them. Chart positions are fractions of the plot from 0 to 1, which averageLabelTop()
 * multiplies by the real size. pickedIndex() decides the chosen day for the chart and the stepper
 * alike, so both point at the same one.
 */
#include "ui/plan/usage_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/isolate.h"
#include "core/l10n.h"
#include "ui/plan/plan_dashboard.h"

namespace ui {

using namespace Qt::StringLiterals;
using core::L;
using design::AppStyle;

namespace {

// Adds with saturation instead of overflow, which is undefined for signed integers. Overflow needs
// two operands of the same sign, so the sign of b alone tells which limit to return.
qint64 sum(qint64 a, qint64 b) {
  qint64 out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
  return out;
}

double gb(qint64 bytes) { return static_cast<double>(bytes) / kBytesPerGB; }

QString bytes(qint64 count) { return L->bytes(count, false); }

// The date of a day text in the language, or "common.none".
QString dateOf(const QString& day, bool year) { return L->date(usageDate(day), year); }

}  // namespace

qint64 dayTotal(const core::UsageReport::Day& day) {
  return sum(day.normalBytes, day.stealthBytes);
}

qint64 deviceTotal(const core::UsageReport::PerDevice& device) {
  return sum(device.normalBytes, device.stealthBytes);
}

// An absent or unknown pick falls back to the last day. For an empty list the 0 returned is not a
// valid index, so callers must check for emptiness or test the range.
qsizetype pickedIndex(const UsageDays& days, const std::optional<QString>& picked) {
  if (picked) {
    for (qsizetype i = 0; i < days.size(); ++i)
      if (days[i].day == *picked) return i;
  }
  return days.isEmpty() ? 0 : days.size() - 1;
}

double averageGB(const UsageDays& days) {
  if (days.isEmpty()) return 0;
  double total = 0;
  // Adding as doubles avoids the 64-bit limit across days. Days without traffic still count in the
  // divisor: 6, 0 and 3 GB average 3.
  for (const auto& d : days) total += gb(dayTotal(d));
  return total / static_cast<double>(days.size());
}

bool hasStealth(const UsageDays& days) {
  return std::any_of(days.begin(), days.end(), [](const auto& d) { return d.stealthBytes > 0; });
}

QStringList axisDays(const UsageDays& days) {
  if (days.isEmpty()) return {};
  // Short lists repeat days: one day is named three times, and two days give first, second,
  // second. chartFace() drops the repeats.
  return {days.first().day, days[days.size() / 2].day, days.last().day};
}

std::optional<qsizetype> dayAt(double x, double width, qsizetype count) {
  // Written as a negation so that a NaN width is refused too.
  if (count < 1 || !(width > 0)) return std::nullopt;
  const double band = width / static_cast<double>(count);
  const auto index = static_cast<qsizetype>(std::floor(std::clamp(x, 0.0, width) / band));
  // The right edge needs this clamp: with 14 days across 140 the band is 10, x = 25 gives index 2,
  // but x = 140 gives 14, which becomes 13.
  return std::clamp<qsizetype>(index, 0, count - 1);
}

Tone barTone(AppStyle look, bool picked, bool stealth) {
  // A picked bar looks the same in every style; the look matters only for the others.
  if (picked) return {stealth ? u"accentLine"_s : u"accent"_s};
  if (look == AppStyle::signal) return {stealth ? u"border"_s : u"borderStrong"_s};
  return {u"textTertiary"_s, stealth ? 0.22 : 0.45};
}

Tone deviceTone(AppStyle look, qsizetype index) {
  // The remainder of a negative number is negative in C++, so 4 is added before the second
  // remainder: -1 becomes 3, and 5 becomes 1.
  const qsizetype i = ((index % 4) + 4) % 4;
  if (look == AppStyle::signal) {
    static const QString kSignal[] = {u"accent"_s, u"accentLine"_s, u"borderStrong"_s,
                                      u"textSecondary"_s};
    return {kSignal[i]};
  }
  switch (i) {
    case 0:
      return {u"accent"_s};
    case 1:
      return {u"textTertiary"_s, 0.55};
    case 2:
      return {u"accentLine"_s};
    default:
      return {u"borderStrong"_s};
  }
}

double chartTopGB(const UsageDays& days) {
  double top = averageGB(days);
  // With a tallest day of 10 GB the top is 12. When there is no traffic it is 1, so chartFace()
  // never divides by zero.
  for (const auto& d : days) top = std::max(top, gb(dayTotal(d)));
  // A fifth above the tallest bar leaves room for the average's label.
  return top > 0 ? top * 1.2 : 1.0;
}

ChartFace chartFace(const UsageDays& days, const std::optional<QString>& picked,
                    const QDate& today) {
  ChartFace face;
  if (days.isEmpty()) return face;
  const double top = chartTopGB(days);
  const qsizetype chosen = pickedIndex(days, picked);
  // Each day owns an equal band, and its bar takes the middle 60 percent. With 10 days the band is
  // 0.1, so the bar at index 3 runs from 0.32 to 0.38. Negative byte counts are drawn with no
  // height.
  const double band = 1.0 / static_cast<double>(days.size());
  const QString normalName = L(u"home.mode.normal"_s);
  const QString stealthName = L(u"home.mode.stealth"_s);
  for (qsizetype i = 0; i < days.size(); ++i) {
    const auto& d = days[i];
    const QString date = dateOf(d.day, true);
    face.bars << ChartBar{
        .day = d.day,
        .x = band * (static_cast<double>(i) + 0.2),
        .width = band * 0.6,
        .normal = std::max(0.0, gb(d.normalBytes) / top),
        .stealth = std::max(0.0, gb(d.stealthBytes) / top),
        .picked = i == chosen,
        .normalA11y = date + u", "_s + normalName,
        .normalValue = bytes(d.normalBytes),
        .stealthA11y = date + u", "_s + stealthName,
        .stealthValue = bytes(d.stealthBytes),
    };
  }
  const double average = averageGB(days);
  face.average = average / top;
  face.averageText = L(u"plan.chart.average"_s,
                       {{u"value"_s, L(u"unit.gb"_s, {{u"value"_s, L->num(average, 1, false)}})}});
  const QStringList named = axisDays(days);
  // These indexes must match the days axisDays() names, entry by entry: 0, 7 and 13 for 14 days. A
  // label is placed at the middle of its day's band, so index 7 lands at 7.5 / 14.
  const qsizetype at[] = {0, days.size() / 2, days.size() - 1};
  constexpr AxisLabel::Anchor kAnchors[] = {AxisLabel::Anchor::leading, AxisLabel::Anchor::centre,
                                            AxisLabel::Anchor::trailing};
  for (qsizetype i = 0; i < named.size(); ++i) {
    // One day named twice would print the same date twice, side by side.
    if (named.indexOf(named[i]) != i) continue;
    const std::optional<QDateTime> date = usageDate(named[i]);
    face.axis << AxisLabel{.text = dayLabel(named[i], today),
                           .today = date && date->date() == today,
                           .at = band * (static_cast<double>(at[i]) + 0.5),
                           .anchor = kAnchors[i]};
  }
  face.legend = hasStealth(days);
  return face;
}

// Treats the label as starting at the plot's left edge, so only bars beginning within its width
// can push it up. In a plot 100 high with the average at 0.5 and a label 12 high, the label's
// bottom is at 48 and its top at 36; a bar of 0.7 beneath it moves them to 28 and 16. The top
// stops at 0, even if the label then covers a bar.
double averageLabelTop(const QList<ChartBar>& bars, double average, const QSizeF& label,
                       const QSizeF& plot) {
  constexpr double kGap = 2;
  double bottom = plot.height() - average * plot.height() - kGap;
  for (const ChartBar& bar : bars) {
    const double from = bar.x * plot.width();
    if (from >= label.width()) continue;
    if ((bar.x + bar.width) * plot.width() <= 0) continue;
    const double barTop = plot.height() - (bar.normal + bar.stealth) * plot.height();
    bottom = std::min(bottom, barTop - kGap);
  }
  return std::max(0.0, bottom - label.height());
}

QString dayLabel(const QString& day, const QDate& today) {
  const std::optional<QDateTime> date = usageDate(day);
  // A text that names no real day has no date and so never reads as today.
  if (date && date->date() == today) return L(u"plan.chart.today"_s);
  return L->date(date, false);
}

StepperFace stepperFace(const UsageDays& days, const std::optional<QString>& picked) {
  StepperFace face;
  if (days.isEmpty()) return face;
  const qsizetype i = pickedIndex(days, picked);
  const auto& d = days[i];
  face.date = dateOf(d.day, false) + u"  "_s;
  face.total = bytes(dayTotal(d));
  face.traffic = u"↓ "_s + bytes(d.downBytes) + u"   ↑ "_s + bytes(d.upBytes);
  face.a11y = dateOf(d.day, true) + u", "_s + face.total + u". "_s + L(u"usage.down"_s) + u' ' +
              bytes(d.downBytes) + u", "_s + L(u"usage.up"_s) + u' ' + bytes(d.upBytes);
  // These flags agree with stepped(): on the first day there is no previous, on the last no next,
  // and a single day has neither.
  face.previous = i > 0;
  face.next = i < days.size() - 1;
  return face;
}

std::optional<QString> stepped(const UsageDays& days, const std::optional<QString>& picked,
                               int step) {
  // Counts from the day pickedIndex() settles on, so with 14 days and no pick, -1 leads to index
  // 12 and +1 to nothing. An empty list also ends in nothing, since no index is below a size of 0.
  const qsizetype to = pickedIndex(days, picked) + step;
  if (to < 0 || to >= days.size()) return std::nullopt;
  return days[to].day;
}

QList<DayRow> dayTable(const UsageDays& days, const QDate& today) {
  QList<DayRow> rows;
  // Walks backwards, which puts the newest day in the first row.
  for (auto it = days.crbegin(); it != days.crend(); ++it)
    rows << DayRow{it->day, dayLabel(it->day, today), bytes(dayTotal(*it))};
  return rows;
}

DeviceCardFace deviceCardFace(const core::UsageReport& report,
                              const std::optional<QString>& deviceID) {
  DeviceCardFace face;
  const core::UsageReport::Totals& t = report.totals;
  // The total and the readouts come from the report's own totals, not from adding up the device
  // rows.
  face.total =
      L(u"plan.byDevice.total"_s, {{u"total"_s, bytes(sum(t.normalBytes, t.stealthBytes))}});
  for (const auto& device : report.devices) {
    const qint64 count = deviceTotal(device);
    face.rows << DeviceUsageRow{
        .id = device.deviceId,
        .name = device.name ? *device.name : core::ltr(device.deviceId),
        .thisDevice = deviceID && *deviceID == device.deviceId,
        .bytes = bytes(count),
        .count = count,
    };
  }
  face.readouts = {{L(u"home.mode.normal"_s), bytes(t.normalBytes)},
                   {L(u"home.mode.stealth"_s), bytes(t.stealthBytes)},
                   {L(u"usage.down"_s), bytes(t.downBytes)},
                   {L(u"usage.up"_s), bytes(t.upBytes)}};
  return face;
}

QList<double> deviceBarWidths(const QList<qint64>& counts, double width) {
  double total = 0;
  for (const qint64 c : counts) total += static_cast<double>(std::max<qint64>(c, 0));
  // Keeps the division below valid when no device has traffic; each segment then gets the minimum
  // of 2.
  total = std::max(total, 1.0);
  // The 2.0 per gap has to stay equal to DeviceBar::kGap. Counts 300, 100 and 0 in a width of 104
  // leave 100 after two gaps and give 75, 25 and 2. That minimum is added on top, so the row can
  // run slightly past the width, where DeviceBar clips it.
  const double room =
      std::max(0.0, width - 2.0 * static_cast<double>(std::max<qsizetype>(counts.size() - 1, 0)));
  QList<double> widths;
  for (const qint64 c : counts)
    widths << std::max(2.0, static_cast<double>(std::max<qint64>(c, 0)) * room / total);
  return widths;
}

}  // namespace ui
