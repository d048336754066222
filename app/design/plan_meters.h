// The account's usage in words: the fair-use and stealth meters, the plan line and their
// spoken summaries, the same wherever usage is shown.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/entitlement.h"

namespace design {

// Pure functions of one entitlement, in the current language (`L`) and at the time
// given.
class PlanMeters {
 public:
  PlanMeters() = delete;

  enum class Tone { primary, secondary, warning };

  struct Line {
    QString text;
    Tone tone = Tone::primary;
    bool operator==(const Line&) const = default;
  };

  struct Meter {
    std::optional<double> fraction;  // how full the bar is, 0 to 1; none: no bar
    bool warning = false;
    QList<Line> lines;  // the first is the headline
    bool operator==(const Meter&) const = default;
  };

  struct PlanLine {
    QString lead;
    QStringList segments;  // days left, devices, and the end date of a plan that ends
    bool operator==(const PlanLine&) const = default;
  };

  // Normal data against the fair-use volume; `kind` is the kind connections use now.
  // None unless the plan serves.
  static std::optional<Meter> fairUse(const core::Entitlement& e, const QString& kind,
                                      const QDateTime& now);
  // What is left of the stealth allowance; none unless the plan serves, and none while
  // stealth is off and was never used.
  static std::optional<Meter> stealth(const core::Entitlement& e, bool stealthOn,
                                      const QDateTime& now);
  static PlanLine planLine(const core::Entitlement& e, const QDateTime& now);
  // The plan line spoken.
  static QString planA11y(const core::Entitlement& e, const QDateTime& now);
  // A whole plan card spoken: the plan, then the lines of each meter shown.
  static QString cardA11y(const core::Entitlement& e, const QString& kind, bool stealthOn,
                          const QDateTime& now);
};

}  // namespace design
