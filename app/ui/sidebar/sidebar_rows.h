// What the sidebar's rows and footer say: load levels, latencies, the rows' spoken label,
// value and tooltip, the fastest entry's second line, the country chevron, and the footer's
// stealth line and server-type value.
#pragma once

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include "core/entitlement.h"
#include "core/location.h"
#include "core/region_names.h"
#include "design/plan_meters.h"
#include "model/values.h"

namespace ui {

// 1 to 3 by the design's load thresholds, both inclusive; a load that is no number is 1.
int sidebarLoadLevel(double load);
// "picker.load.low", "picker.load.medium" or "picker.load.high" for the load's level.
QString sidebarLoadKey(double load);
// The load as a whole percentage, truncated toward zero; none when it is no number or does
// not fit.
std::optional<qint64> sidebarLoadPercent(double load);

// "common.none" without a measurement; otherwise "unit.ms" of the whole milliseconds, kept
// left to right inside right-to-left text.
QString sidebarLatencyText(const std::optional<int>& ms);
// The latency's palette token: dimmed while the tunnel is up.
QString sidebarLatencyColor(bool paused);
// The tunnel is up: connected or reasserting.
bool sidebarTunnelUp(const model::Conn& conn);

// The country header's chevron, in degrees clockwise: a quarter turn towards the reading
// direction's end when open (the chevron is mirrored in Persian and Arabic), none when folded.
double sidebarChevronRotation(bool open, const QString& lang);

// A country header's second line: how many of its cities are listed.
QString sidebarCitiesText(qint64 count);

// The city in the language `lang`, else in English, else empty.
QString sidebarCityName(const core::Location& location, const QString& lang);

// The row's spoken label: city, country, load percentage and latency.
QString sidebarRowLabel(const core::Location& location, const std::optional<int>& latency,
                        const core::RegionNames& names, const QString& locale, const QString& lang);
// The row's spoken value: busy and file sharing, those that apply; empty when neither.
QString sidebarRowValue(const core::Location& location);
// The row's tooltip: the load (or busy), then file sharing when allowed.
QString sidebarRowTooltip(const core::Location& location);

// The fastest entry's second line: the location the automatic choice would use, or what the
// entry does while there is none.
QString sidebarFastestLine(const std::optional<core::Location>& pick,
                           const core::RegionNames& names, const QString& locale,
                           const QString& lang);

// The footer's line under the stealth control: the stealth meter's first line while it
// warns, else the allowance.
design::PlanMeters::Line sidebarStealthLine(const std::optional<core::Entitlement>& entitlement,
                                            qint64 allowance, bool stealthSetting,
                                            const QDateTime& now);
// With the automatic server type the line shows only as a warning.
bool sidebarStealthLineShown(bool autoOn, const design::PlanMeters::Line& line);

// The rules above for the views, as the QML singleton `SidebarTexts` of "Tolvo.Sidebar".
class SidebarTexts : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // `ms` is a whole number of milliseconds, or undefined or null for none.
  Q_INVOKABLE [[nodiscard]] QString latencyText(const QVariant& ms) const;
  Q_INVOKABLE [[nodiscard]] QString latencyColor(bool paused) const {
    return sidebarLatencyColor(paused);
  }
  Q_INVOKABLE [[nodiscard]] double chevronRotation(bool open, const QString& lang) const {
    return sidebarChevronRotation(open, lang);
  }
  Q_INVOKABLE [[nodiscard]] int loadLevel(double load) const { return sidebarLoadLevel(load); }
  Q_INVOKABLE [[nodiscard]] QString citiesText(int count) const { return sidebarCitiesText(count); }
  // The country's name in the current language, else its code.
  Q_INVOKABLE [[nodiscard]] QString countryName(const QString& code) const;
};

}  // namespace ui
