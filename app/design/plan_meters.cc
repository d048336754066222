#include "design/plan_meters.h"

#include <algorithm>

#include "core/isolate.h"
#include "core/l10n.h"
#include "design/tokens.h"

namespace design {
namespace {

QString count(qint64 n) { return core::L->num(static_cast<double>(n), 0, false); }

QString dateWithYear(const std::optional<QDateTime>& at) { return core::L->date(at, true); }

// Part of a whole as a bar: capped at full, and empty when the whole is nothing.
double share(qint64 part, qint64 whole) {
  if (whole <= 0) return 0;
  return std::min(static_cast<double>(part) / static_cast<double>(whole), 1.0);
}

QString daysLeft(const core::Entitlement& e, const QDateTime& now) {
  return core::L->plural(QStringLiteral("unit.days"), e.daysLeft(now));
}

}  // namespace

std::optional<PlanMeters::Meter> PlanMeters::fairUse(const core::Entitlement& e,
                                                     const QString& kind, const QDateTime& now) {
  if (!e.serving) return std::nullopt;
  const core::NormalMeter& normal = e.normal;
  // A slowdown whose cycle is over, or has no end, is no longer one.
  if (normal.throttled && e.inCycle(now)) {
    Meter meter{1.0, true, {}};
    meter.lines.append({core::L(QStringLiteral("home.fairUse.throttled"),
                                {{QStringLiteral("mbps"), core::ltr(count(normal.throttleMbps))},
                                 {QStringLiteral("date"), dateWithYear(e.cycleEnd)}}),
                        Tone::warning});
    if (kind == u"stealth") {
      meter.lines.append({core::L(QStringLiteral("home.fairUse.stealthFull")), Tone::secondary});
    }
    return meter;
  }
  // Past the volume is no warning: only a slowdown is.
  return Meter{share(normal.usedBytes, normal.fairUseBytes),
               false,
               {{core::L(QStringLiteral("home.fairUse.meter"),
                         {{QStringLiteral("used"), core::L->bytes(normal.usedBytes, false)},
                          {QStringLiteral("fairUse"), core::L->bytes(normal.fairUseBytes, true)}}),
                 Tone::secondary}}};
}

std::optional<PlanMeters::Meter> PlanMeters::stealth(const core::Entitlement& e, bool stealthOn,
                                                     const QDateTime& now) {
  if (!e.serving) return std::nullopt;
  const core::StealthMeter& stealth = e.stealth;
  if (!stealthOn && stealth.usedBytes <= 0) return std::nullopt;
  if (e.stealthUsedUp(now)) {
    // Used up for good when the cycle ends with a plan that does not renew.
    const bool forGood = !e.autoRenew && e.periodEnd && *e.periodEnd == *e.cycleEnd;
    const QString key =
        forGood ? QStringLiteral("home.stealth.usedNoDate") : QStringLiteral("home.stealth.used");
    return Meter{
        0.0,
        true,
        {{core::L(key, {{QStringLiteral("date"), dateWithYear(e.cycleEnd)}}), Tone::warning}}};
  }
  // The bar shows what is left. The threshold is compared with the uncapped ratio.
  const bool hasAllowance = stealth.allowanceBytes > 0;
  const double ratio = hasAllowance ? static_cast<double>(stealth.remainingBytes) /
                                          static_cast<double>(stealth.allowanceBytes)
                                    : 0;
  const bool low = hasAllowance && ratio < Sz::shared().stealthLowRemaining;
  return Meter{
      share(stealth.remainingBytes, stealth.allowanceBytes),
      low,
      {{core::L(QStringLiteral("home.stealth.left"),
                {{QStringLiteral("remaining"), core::L->bytes(stealth.remainingBytes, false)}}),
        low ? Tone::warning : Tone::primary},
       {core::L(QStringLiteral("home.stealth.allowance"),
                {{QStringLiteral("allowance"), core::L->bytes(stealth.allowanceBytes, true)}}),
        Tone::secondary}}};
}

PlanMeters::PlanLine PlanMeters::planLine(const core::Entitlement& e, const QDateTime& now) {
  PlanLine line{core::L(QStringLiteral("home.plan.unlimited")), {}};
  line.segments.append(daysLeft(e, now));
  line.segments.append(core::L->plural(QStringLiteral("home.chip.devices"), e.deviceLimit,
                                       {{QStringLiteral("used"), count(e.devicesUsed)}}));
  if (!e.autoRenew) {
    line.segments.append(core::L(QStringLiteral("home.plan.ends"),
                                 {{QStringLiteral("date"), dateWithYear(e.periodEnd)}}));
  }
  return line;
}

QString PlanMeters::planA11y(const core::Entitlement& e, const QDateTime& now) {
  const QString summary = core::L->plural(
      QStringLiteral("home.chip.a11y"), e.deviceLimit,
      {{QStringLiteral("days"), daysLeft(e, now)}, {QStringLiteral("used"), count(e.devicesUsed)}});
  if (e.autoRenew) return summary;
  return summary + QStringLiteral(", ") + planLine(e, now).segments.last();
}

QString PlanMeters::cardA11y(const core::Entitlement& e, const QString& kind, bool stealthOn,
                             const QDateTime& now) {
  QStringList parts{planA11y(e, now)};
  for (const auto& meter : {fairUse(e, kind, now), stealth(e, stealthOn, now)}) {
    if (!meter) continue;
    for (const Line& line : meter->lines) parts.append(line.text);
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace design
