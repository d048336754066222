// The plan the screenshot states show where a plan is only the background: serving, 12 days
// left, 2 of 5 devices, a normal meter a fifth used.
#pragma once

#include <QDateTime>

#include "core/entitlement.h"

namespace screenshots {

inline core::Entitlement samplePlan(const QDateTime& now, bool renews) {
  constexpr qint64 kGB = 1'000'000'000;
  core::Entitlement e;
  e.status = QStringLiteral("active");
  e.serving = true;
  e.serverTime = now;
  e.fetchedAt = now;
  e.periodEnd = now.addDays(12).addSecs(-3600);
  e.cycleEnd = now.addDays(12).addSecs(-3600);
  e.autoRenew = renews;
  e.deviceLimit = 5;
  e.devicesUsed = 2;
  e.normal.usedBytes = 38'400'000'000;
  e.normal.fairUseBytes = 200 * kGB;
  return e;
}

}  // namespace screenshots
