// The service's account of the traffic used over a span of days: totals, per day, per device.
#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QString>

#include "core/json.h"

namespace core {

// Every counter is the service's figure in bytes, carried exactly and never
// checked against the others.
struct UsageReport {
  struct Totals {
    qint64 upBytes = 0;
    qint64 downBytes = 0;
    qint64 normalBytes = 0;
    qint64 stealthBytes = 0;
    bool operator==(const Totals&) const = default;
  };

  // One calendar day; identified by its text.
  struct Day {
    QString day;  // "yyyy-MM-dd", kept as sent
    qint64 upBytes = 0;
    qint64 downBytes = 0;
    qint64 normalBytes = 0;
    qint64 stealthBytes = 0;

    // The day the text names; none when it is not four, two and two digits of a real day.
    [[nodiscard]] std::optional<QDate> date() const;

    bool operator==(const Day&) const = default;
  };

  // One device's share; identified by `deviceId`.
  struct PerDevice {
    QString deviceId;
    std::optional<QString> name;
    qint64 upBytes = 0;
    qint64 downBytes = 0;
    qint64 normalBytes = 0;
    qint64 stealthBytes = 0;
    bool operator==(const PerDevice&) const = default;
  };

  QString from;  // the span as the service words it; not parsed
  QString to;
  Totals totals;
  QList<Day> days;  // the service's order, duplicates kept
  QList<PerDevice> devices;

  bool operator==(const UsageReport&) const = default;
};

void readJSON(json::Object& o, UsageReport::Totals& totals);
void writeJSON(json::ObjectWriter& o, const UsageReport::Totals& totals);
void readJSON(json::Object& o, UsageReport::Day& day);
void writeJSON(json::ObjectWriter& o, const UsageReport::Day& day);
void readJSON(json::Object& o, UsageReport::PerDevice& device);
void writeJSON(json::ObjectWriter& o, const UsageReport::PerDevice& device);
void readJSON(json::Object& o, UsageReport& report);
void writeJSON(json::ObjectWriter& o, const UsageReport& report);

}  // namespace core
