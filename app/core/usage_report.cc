#include "core/usage_report.h"

#include "core/iso_date.h"

namespace core {
namespace {

// Each record's members in field order, read and written alike.

// The four counters, in the order every row carries them.
template <typename Object, typename Row>
void counters(Object& o, Row& row) {
  o.field("upBytes", row.upBytes)
      .field("downBytes", row.downBytes)
      .field("normalBytes", row.normalBytes)
      .field("stealthBytes", row.stealthBytes);
}

template <typename Object, typename Record>
void dayFields(Object& o, Record& d) {
  o.field("day", d.day);
  counters(o, d);
}

template <typename Object, typename Record>
void deviceFields(Object& o, Record& d) {
  o.field("deviceId", d.deviceId).field("name", d.name);
  counters(o, d);
}

template <typename Object, typename Record>
void reportFields(Object& o, Record& r) {
  o.field("from", r.from)
      .field("to", r.to)
      .field("totals", r.totals)
      .field("days", r.days)
      .field("devices", r.devices);
}

}  // namespace

std::optional<QDate> UsageReport::Day::date() const { return parseCalendarDay(day); }

void readJSON(json::Object& o, UsageReport::Totals& t) { counters(o, t); }
void writeJSON(json::ObjectWriter& o, const UsageReport::Totals& t) { counters(o, t); }
void readJSON(json::Object& o, UsageReport::Day& d) { dayFields(o, d); }
void writeJSON(json::ObjectWriter& o, const UsageReport::Day& d) { dayFields(o, d); }
void readJSON(json::Object& o, UsageReport::PerDevice& d) { deviceFields(o, d); }
void writeJSON(json::ObjectWriter& o, const UsageReport::PerDevice& d) { deviceFields(o, d); }
void readJSON(json::Object& o, UsageReport& r) { reportFields(o, r); }
void writeJSON(json::ObjectWriter& o, const UsageReport& r) { reportFields(o, r); }

}  // namespace core
