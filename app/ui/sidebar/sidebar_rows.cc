/*
 * Turns loads, latencies and locations into the sidebar's texts, palette token names and angles,
 * keeping no state of its own. A load goes through one chain: sidebarLoadLevel grades it,
 * sidebarLoadKey maps the grade to a text key, and the tooltip shows that text. Sentence templates
 * and digits come from core::L, while city and country names follow the `lang` and `locale`
 * arguments, so callers must pass the language core::L is set to or one sentence mixes two.
 */
#include "ui/sidebar/sidebar_rows.h"

#include <cmath>

#include "core/isolate.h"
#include "core/l10n.h"
#include "design/tokens.h"
#include "ui/sidebar/sidebar_sections.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;

// A whole number as the rows write it: the language's digits, no decimals.
QString whole(qint64 n) { return core::L->num(static_cast<double>(n), 0, false); }

}  // namespace

int sidebarLoadLevel(double load) { return design::Sz::shared().loadLevel(load); }

QString sidebarLoadKey(double load) {
  switch (sidebarLoadLevel(load)) {
    case 3:
      return u"picker.load.high"_s;
    case 2:
      return u"picker.load.medium"_s;
    // Level 1 and anything unexpected end here, so a key is returned for whatever the level is.
    default:
      return u"picker.load.low"_s;
  }
}

std::optional<qint64> sidebarLoadPercent(double load) {
  // For example, 0.567 gives 56, not 57. The upper bound below is exclusive because 2^63 is one
  // past the largest qint64, while -2^63 is the smallest one and fits.
  const double percent = std::trunc(load * 100);
  // Only values inside the range convert without undefined behaviour; NaN fails both.
  if (!(percent >= -0x1p63 && percent < 0x1p63)) return std::nullopt;
  return static_cast<qint64>(percent);
}

QString sidebarLatencyText(const std::optional<int>& ms) {
  if (!ms) return core::L(u"common.none"_s);
  return core::ltr(core::L(u"unit.ms"_s, {{u"value"_s, whole(*ms)}}));
}

QString SidebarTexts::latencyText(const QVariant& ms) const {
  bool whole = false;
  // `whole` is the conversion's success flag here and hides the function of that name. An
  // undefined, null or non-numeric value ends as no measurement, while 0 stays a measurement.
  const int value = ms.toInt(&whole);
  return sidebarLatencyText(ms.isValid() && !ms.isNull() && whole ? std::optional(value)
                                                                  : std::nullopt);
}

QString sidebarLatencyColor(bool paused) { return paused ? u"textTertiary"_s : u"textSecondary"_s; }

bool sidebarTunnelUp(const model::Conn& conn) {
  return conn.is(model::Conn::Kind::connected) || conn.is(model::Conn::Kind::reasserting);
}

double sidebarChevronRotation(bool open, const QString& lang) {
  if (!open) return 0;
  // The comparison is with the bare language code: a tag with a region, such as "fa-IR", would
  // turn by 90.
  return lang == u"fa" || lang == u"ar" ? -90 : 90;
}

QString sidebarCitiesText(qint64 count) { return core::L->plural(u"picker.row.cities"_s, count); }

QString SidebarTexts::countryName(const QString& code) const {
  // The ui:: prefix is needed: inside the class the plain name finds this method, which hides the
  // free function.
  return ui::countryName(core::RegionNames::platform(), code, core::L->locale());
}

QString sidebarCityName(const core::Location& location, const QString& lang) {
  return location.city.resolved(lang);
}

QString sidebarRowLabel(const core::Location& location, const std::optional<int>& latency,
                        const core::RegionNames& names, const QString& locale,
                        const QString& lang) {
  // Busy and file sharing are left to sidebarRowValue, so a caller that wants them spoken needs
  // both texts. A missing latency has its own phrase here, not the "common.none" that
  // sidebarLatencyText shows.
  const std::optional<qint64> load = sidebarLoadPercent(location.load);
  return core::L(u"picker.row.a11y"_s,
                 {{u"city"_s, sidebarCityName(location, lang)},
                  {u"country"_s, countryName(names, location.countryCode, locale)},
                  // A load beyond any percentage has no number to say.
                  {u"load"_s, load ? whole(*load) : core::L(u"common.none"_s)},
                  {u"latency"_s, latency ? core::L(u"unit.ms"_s, {{u"value"_s, whole(*latency)}})
                                         : core::L(u"picker.row.a11y.noLatency"_s)}});
}

QString sidebarRowValue(const core::Location& location) {
  QStringList parts;
  if (!location.available) parts.push_back(core::L(u"picker.row.busy"_s));
  if (location.p2p) parts.push_back(core::L(u"picker.row.p2p.a11y"_s));
  return parts.join(u", "_s);
}

QString sidebarRowTooltip(const core::Location& location) {
  // Busy replaces the load text instead of joining it. An available row of level 2 with file
  // sharing reads as the medium load text, the separator, then the file sharing text.
  QStringList parts{location.available ? core::L(sidebarLoadKey(location.load))
                                       : core::L(u"picker.row.busy"_s)};
  if (location.p2p) parts.push_back(core::L(u"picker.row.p2p.a11y"_s));
  return parts.join(core::L(u"home.chip.separator"_s));
}

QString sidebarFastestLine(const std::optional<core::Location>& pick,
                           const core::RegionNames& names, const QString& locale,
                           const QString& lang) {
  if (!pick) return core::L(u"picker.fastest.body"_s);
  return core::L(u"picker.fastest.now"_s,
                 {{u"city"_s, sidebarCityName(*pick, lang)},
                  {u"country"_s, countryName(names, pick->countryCode, locale)}});
}

design::PlanMeters::Line sidebarStealthLine(const std::optional<core::Entitlement>& entitlement,
                                            qint64 allowance, bool stealthSetting,
                                            const QDateTime& now) {
  using Tone = design::PlanMeters::Tone;
  // Only the meter's first line is looked at. Without an entitlement, a meter or any lines, or
  // with a first line of another tone, the allowance below is used.
  if (entitlement) {
    const auto meter = design::PlanMeters::stealth(*entitlement, stealthSetting, now);
    if (meter && !meter->lines.isEmpty() && meter->lines.front().tone == Tone::warning)
      return meter->lines.front();
  }
  // The secondary tone matters beyond its colour: sidebarStealthLineShown hides a line of this
  // tone while the server type is automatic.
  return {core::L(u"home.stealth.allowance"_s, {{u"allowance"_s, core::L->bytes(allowance, true)}}),
          Tone::secondary};
}

bool sidebarStealthLineShown(bool autoOn, const design::PlanMeters::Line& line) {
  return !autoOn || line.tone == design::PlanMeters::Tone::warning;
}

}  // namespace ui
