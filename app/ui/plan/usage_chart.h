// The dashboard's usage section decided without a window: the picked day, the average, the
// chart's bars, rule and axis, the stepper's readout, the day table, and the per-device card.
#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "core/usage_report.h"
#include "design/enums.h"

namespace ui {

using UsageDays = QList<core::UsageReport::Day>;

// Chart values are decimal gigabytes.
inline constexpr double kBytesPerGB = 1'000'000'000.0;

// A day's traffic: normal and stealth bytes (up and down are shown apart, never added);
// saturating rather than overflowing.
[[nodiscard]] qint64 dayTotal(const core::UsageReport::Day& day);
// A device's share the same way.
[[nodiscard]] qint64 deviceTotal(const core::UsageReport::PerDevice& device);

// The index of the first shown day whose text is `picked`; the last day when there is no
// such day; 0 without days.
[[nodiscard]] qsizetype pickedIndex(const UsageDays& days, const std::optional<QString>& picked);
// The mean of the days' totals in gigabytes, days without traffic counted; 0 without days.
[[nodiscard]] double averageGB(const UsageDays& days);
// Some shown day has stealth traffic.
[[nodiscard]] bool hasStealth(const UsageDays& days);
// The days the x-axis names: the first, the one at n / 2 and the last, duplicates kept.
[[nodiscard]] QStringList axisDays(const UsageDays& days);
// The day under `x` across a plot `width` wide holding `count` equal bands; none without
// days or width.
[[nodiscard]] std::optional<qsizetype> dayAt(double x, double width, qsizetype count);

// A palette colour at an opacity.
struct Tone {
  QString token;
  double opacity = 1;
  bool operator==(const Tone&) const = default;
};
// A bar segment's colour: the picked day in the accent colours, the others muted.
[[nodiscard]] Tone barTone(design::AppStyle look, bool picked, bool stealth);
// Device `index`'s colour in the per-device card; the palette repeats every four devices.
[[nodiscard]] Tone deviceTone(design::AppStyle look, qsizetype index);

// One day's two stacked segments, as fractions of the plot: `x` and `width` of its width,
// the heights of its height (normal at the bottom).
struct ChartBar {
  QString day;
  double x = 0;
  double width = 0;
  double normal = 0;
  double stealth = 0;
  bool picked = false;
  QString normalA11y;  // "date, segment" labels and the bytes as values
  QString normalValue;
  QString stealthA11y;
  QString stealthValue;
  bool operator==(const ChartBar&) const = default;
};

// One label under the plot: the day's text, placed by the middle of its day's band (a
// fraction of the plot's width from the leading edge) and anchored there by its leading
// edge, its centre or its trailing edge.
struct AxisLabel {
  enum class Anchor { leading, centre, trailing };
  QString text;
  bool today = false;
  double at = 0;
  Anchor anchor = Anchor::leading;
  bool operator==(const AxisLabel&) const = default;
};

// The chart as drawn: its bars, the average rule's height as a fraction of the plot, and
// its label.
struct ChartFace {
  QList<ChartBar> bars;
  double average = 0;
  QString averageText;
  // The axis days in order, each named once: a day that is also the middle or the last
  // keeps its first label.
  QList<AxisLabel> axis;
  bool legend = false;
};

// The top of the average's label, in points from the plot's top: 2 above the rule at the
// leading side, raised above any bar under it so that it never covers one, and never above
// the plot. `label` and `plot` are sizes in points.
[[nodiscard]] double averageLabelTop(const QList<ChartBar>& bars, double average,
                                     const QSizeF& label, const QSizeF& plot);

// The y range tops the tallest day and the average with room for the average's label, and
// is never zero, so that heights are always defined.
[[nodiscard]] double chartTopGB(const UsageDays& days);
// The chart of `days` with `picked` highlighted, `today` on the local calendar.
[[nodiscard]] ChartFace chartFace(const UsageDays& days, const std::optional<QString>& picked,
                                  const QDate& today);

// A day's date as shown: "plan.chart.today" for today, else the date without the year; a
// day that cannot be read shows "common.none" and is never today.
[[nodiscard]] QString dayLabel(const QString& day, const QDate& today);

// The stepper's readout of the picked day.
struct StepperFace {
  QString date;   // without the year, then two spaces
  QString total;  // the day's bytes
  QString traffic;
  QString a11y;
  bool previous = false;
  bool next = false;
};
[[nodiscard]] StepperFace stepperFace(const UsageDays& days, const std::optional<QString>& picked);
// The day a step of -1 or +1 from the picked one lands on; none past either end.
[[nodiscard]] std::optional<QString> stepped(const UsageDays& days,
                                             const std::optional<QString>& picked, int step);

// One cell of the day table: newest first.
struct DayRow {
  QString day;
  QString date;
  QString total;
  bool operator==(const DayRow&) const = default;
};
[[nodiscard]] QList<DayRow> dayTable(const UsageDays& days, const QDate& today);

// The per-device card.
struct DeviceUsageRow {
  QString id;
  QString name;  // the device's name, or its id kept left to right
  bool thisDevice = false;
  QString bytes;
  qint64 count = 0;  // normal + stealth
  bool operator==(const DeviceUsageRow&) const = default;
};
struct UsageReadout {
  QString label;
  QString value;
  bool operator==(const UsageReadout&) const = default;
};
struct DeviceCardFace {
  QString total;  // "plan.byDevice.total" of the report's normal and stealth bytes
  QList<DeviceUsageRow> rows;
  QList<UsageReadout> readouts;  // normal, stealth, down, up
};
[[nodiscard]] DeviceCardFace deviceCardFace(const core::UsageReport& report,
                                            const std::optional<QString>& deviceID);
// The bar's segment widths in a bar `width` wide, 2 apart: each device's share of the
// devices' own sum (at least 1), never below 2 points.
[[nodiscard]] QList<double> deviceBarWidths(const QList<qint64>& counts, double width);

}  // namespace ui
