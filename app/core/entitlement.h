// What the signed-in account may do right now: plan state, period, meters, device allowance.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/json.h"
#include "core/plan.h"

namespace core {

// Data over normal servers in the current usage cycle.
struct NormalMeter {
  qint64 usedBytes = 0;
  qint64 fairUseBytes = 0;  // past this the speed drops to throttleMbps
  bool throttled = false;
  qint64 throttleMbps = 0;
  bool operator==(const NormalMeter&) const = default;
};

// Data over stealth servers in the current usage cycle.
struct StealthMeter {
  qint64 usedBytes = 0;
  qint64 allowanceBytes = 0;
  qint64 remainingBytes = 0;  // the service's figure, never recomputed here
  bool exhausted = false;
  bool operator==(const StealthMeter&) const = default;
};

// The allowance for changing registered devices.
struct DeviceChangeSummary {
  qint64 used = 0;
  qint64 limit = 0;
  qint64 windowDays = 0;
  std::optional<QDateTime> nextAvailableAt;
  bool operator==(const DeviceChangeSummary&) const = default;
};

struct Features {
  std::optional<bool> autoServerType;
  bool operator==(const Features&) const = default;
};

struct Entitlement {
  // "active", "none", "on_hold", "expired", "revoked", or any other text unchanged.
  QString status;
  bool serving = false;  // whether connections may be made now
  std::optional<Plan> plan;
  std::optional<QDateTime> periodStart;  // the paid period
  std::optional<QDateTime> periodEnd;
  std::optional<QDateTime> cycleStart;  // the usage cycle both meters count over
  std::optional<QDateTime> cycleEnd;
  bool autoRenew = false;  // renews at periodEnd, or ends there
  qint64 deviceLimit = 0;
  qint64 devicesUsed = 0;
  QDateTime serverTime;  // the service's clock when it answered
  NormalMeter normal;
  StealthMeter stealth;
  DeviceChangeSummary deviceChanges;
  std::optional<Features> features;
  // The local clock when the answer arrived; stamped by whoever applies a fresh
  // answer, and kept with the stored copy so that serverTime stays anchored.
  std::optional<QDateTime> fetchedAt;

  // Whole days left in the paid period on the service's clock (serverTime moved on
  // by the local time since fetchedAt, never backwards), any part of a day counting
  // as a day; 0 without a period end or once it has passed.
  [[nodiscard]] qint64 daysLeft(const QDateTime& now) const;
  // When the meters reset: the end of the usage cycle when that is not the end of the
  // paid period (which the period's own end already tells).
  [[nodiscard]] std::optional<QDateTime> resets() const;
  // Only a present true grants the automatic choice between normal and stealth.
  [[nodiscard]] bool grantsAutoServerType() const;
  // The meters speak for the current cycle only: one whose end is known and ahead of `now`.
  [[nodiscard]] bool inCycle(const QDateTime& now) const;
  // The stealth allowance is used up for the current cycle.
  [[nodiscard]] bool stealthUsedUp(const QDateTime& now) const;

  bool operator==(const Entitlement&) const = default;
};

void readJSON(json::Object& o, NormalMeter& meter);
void writeJSON(json::ObjectWriter& o, const NormalMeter& meter);
void readJSON(json::Object& o, StealthMeter& meter);
void writeJSON(json::ObjectWriter& o, const StealthMeter& meter);
void readJSON(json::Object& o, DeviceChangeSummary& summary);
void writeJSON(json::ObjectWriter& o, const DeviceChangeSummary& summary);
void readJSON(json::Object& o, Features& features);
void writeJSON(json::ObjectWriter& o, const Features& features);
void readJSON(json::Object& o, Entitlement& entitlement);
void writeJSON(json::ObjectWriter& o, const Entitlement& entitlement);

}  // namespace core
