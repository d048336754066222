/*
 * Converts the entitlement and its parts between JSON and C++, and answers questions about its
 * period and cycle. Callers pass in the current time, so no method here reads a clock. daysLeft()
 * counts from the server's time, whereas inCycle() and stealthUsedUp() compare the given time with
 * the cycle's end directly.
 */
#include "core/entitlement.h"

#include <algorithm>

namespace core {
namespace {

// Each record's members in field order, read and written alike.

template <typename Object, typename Record>
void normalFields(Object& o, Record& m) {
  o.field("usedBytes", m.usedBytes)
      .field("fairUseBytes", m.fairUseBytes)
      .field("throttled", m.throttled)
      .field("throttleMbps", m.throttleMbps);
}

template <typename Object, typename Record>
void stealthFields(Object& o, Record& m) {
  o.field("usedBytes", m.usedBytes)
      .field("allowanceBytes", m.allowanceBytes)
      .field("remainingBytes", m.remainingBytes)
      .field("exhausted", m.exhausted);
}

template <typename Object, typename Record>
void changeFields(Object& o, Record& s) {
  o.field("used", s.used)
      .field("limit", s.limit)
      .field("windowDays", s.windowDays)
      .field("nextAvailableAt", s.nextAvailableAt);
}

template <typename Object, typename Record>
void entitlementFields(Object& o, Record& e) {
  // fetchedAt is written with the other members, so an entitlement restored from its JSON keeps
  // the moment from which daysLeft() measures.
  o.field("status", e.status)
      .field("serving", e.serving)
      .field("plan", e.plan)
      .field("periodStart", e.periodStart)
      .field("periodEnd", e.periodEnd)
      .field("cycleStart", e.cycleStart)
      .field("cycleEnd", e.cycleEnd)
      .field("autoRenew", e.autoRenew)
      .field("deviceLimit", e.deviceLimit)
      .field("devicesUsed", e.devicesUsed)
      .field("serverTime", e.serverTime)
      .field("normal", e.normal)
      .field("stealth", e.stealth)
      .field("deviceChanges", e.deviceChanges)
      .field("features", e.features)
      .field("fetchedAt", e.fetchedAt);
}

}  // namespace

qint64 Entitlement::daysLeft(const QDateTime& now) const {
  if (!periodEnd) return 0;
  // The local clock only measures the time since receipt; a clock set back counts as
  // no time at all.
  const qint64 elapsed = std::max<qint64>(0, fetchedAt.value_or(now).msecsTo(now));
  // When fetchedAt is absent, elapsed is 0 and the full span from serverTime to the period's end
  // remains.
  const qint64 remaining = serverTime.msecsTo(*periodEnd) - elapsed;
  if (remaining <= 0) return 0;
  constexpr qint64 kDay = 86'400'000;
  // Rounds a started day up. If the period ends 50 hours after serverTime and the answer came 1
  // hour ago, 49 hours remain: 2 whole days and a rest, so 3.
  return remaining / kDay + (remaining % kDay != 0 ? 1 : 0);
}

// Gives nothing when the cycle ends at the same instant as the period, or when no cycle end is
// known.
std::optional<QDateTime> Entitlement::resets() const {
  if (!cycleEnd) return std::nullopt;
  if (periodEnd && *periodEnd == *cycleEnd) return std::nullopt;
  return cycleEnd;
}

// Missing features and a missing flag both count as not granted.
bool Entitlement::grantsAutoServerType() const {
  return features && features->autoServerType.value_or(false);
}

// The end itself is already outside the cycle, and without a cycle end the answer is false.
bool Entitlement::inCycle(const QDateTime& now) const { return cycleEnd && now < *cycleEnd; }

// The exhausted flag counts only until the cycle ends, so an entitlement kept past that moment no
// longer reports the allowance as used up.
bool Entitlement::stealthUsedUp(const QDateTime& now) const {
  return stealth.exhausted && inCycle(now);
}

void readJSON(json::Object& o, NormalMeter& m) { normalFields(o, m); }
void writeJSON(json::ObjectWriter& o, const NormalMeter& m) { normalFields(o, m); }
void readJSON(json::Object& o, StealthMeter& m) { stealthFields(o, m); }
void writeJSON(json::ObjectWriter& o, const StealthMeter& m) { stealthFields(o, m); }
void readJSON(json::Object& o, DeviceChangeSummary& s) { changeFields(o, s); }
void writeJSON(json::ObjectWriter& o, const DeviceChangeSummary& s) { changeFields(o, s); }
void readJSON(json::Object& o, Features& f) { o.field("autoServerType", f.autoServerType); }
void writeJSON(json::ObjectWriter& o, const Features& f) {
  o.field("autoServerType", f.autoServerType);
}
void readJSON(json::Object& o, Entitlement& e) { entitlementFields(o, e); }
void writeJSON(json::ObjectWriter& o, const Entitlement& e) { entitlementFields(o, e); }

}  // namespace core
